#!/usr/bin/python3
"""Real public-holiday calendars, as a holiday library publishes them (see
make_holiday_fixture.py), imported by tavorin-cli into a small list.

    import_holiday_calendar.py TAVORIN_CLI FIXTURES WORK_DIR

For each calendar: the file afterwards is byte for byte the expected one
(checked in beside the calendar and read by a person: fixed dates become one
record of the calendar's years 2019-2023 each, never one of every year,
moving feasts a record a year, long names are cut to 30), the
report names what was skipped and the rule each moving feast follows, and a
second import adds nothing.
"""
import pathlib
import shutil
import subprocess
import sys

# calendar, country, the list before, the expected list, lines of the report
CASES = [
    ("ua-holidays-2019-2023.ics", "UKR", "ukr-before.txt", "ukr-after.txt",
     ["Пасха (Великдень): pascha, 2019-2023", "Трійця: pascha+49, 2019-2023",
      "Новий рік: такое событие уже есть в списке"]),
    ("by-holidays-2019-2023.ics", "BLR", "blr-before.txt", "blr-after.txt",
     ["Радуница: pascha+9, 2019-2023", "День Победы: такое событие уже есть в списке"]),
]


def run(cli, *args):
    result = subprocess.run([cli, *map(str, args)], capture_output=True)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def check(cli, fixtures, work, case):
    calendar, country, before, after, told = case
    data = work / f"{country}.txt"
    shutil.copyfile(fixtures / before, data)
    failures = []

    code, report, errors = run(cli, "import", "-f", data, fixtures / calendar, "--country", country)
    if code != 0:
        return [f"{calendar}: exit {code}: {errors}"]
    if data.read_bytes() != (fixtures / after).read_bytes():
        failures.append(f"{calendar}: the list differs from {after}:\n"
                        + data.read_bytes().decode("cp1251"))
    failures += [f"{calendar}: '{line}' not reported" for line in told
                 if f"  {line}\n" not in report]

    imported = data.read_bytes()
    code, report, errors = run(cli, "import", "-f", data, fixtures / calendar, "--country", country)
    if code != 0 or data.read_bytes() != imported:
        failures.append(f"{calendar}: a second import changed the list (exit {code}): {report}")
    return failures


def main(cli, fixtures, work):
    fixtures, work = pathlib.Path(fixtures), pathlib.Path(work)
    work.mkdir(parents=True, exist_ok=True)
    failures = [failure for case in CASES for failure in check(cli, fixtures, work, case)]
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(CASES)} holiday calendars imported as expected")


if __name__ == "__main__":
    main(*sys.argv[1:4])
