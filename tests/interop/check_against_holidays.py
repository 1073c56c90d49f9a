#!/usr/bin/python3
"""`check --against` with a calendar of public holidays that another program
wrote: Russia's holidays of 2015-2030 by Debian's python3-holidays, as an
iCalendar made by python3-icalendar (make_holiday_fixture.py), with and
without the HOLIDAY category that marks a day off.

    check_against_holidays.py TAVORIN_CLI WORK_DIR

A list made by importing the calendar agrees with it, marked or not; with
one holiday's record deleted it disagrees on exactly the dates the library
gives that holiday, and says how many; a calendar with no events cannot be
compared, which is told apart from a disagreement.
"""
import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from make_holiday_fixture import holiday_calendar  # noqa: E402

FIRST, LAST = 2015, 2030


def run(cli, *args):
    result = subprocess.run([cli, *map(str, args)], capture_output=True)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def main(cli, work):
    work = pathlib.Path(work)
    work.mkdir(parents=True, exist_ok=True)
    days, marked_bytes = holiday_calendar("RU", FIRST, LAST)
    marked = work / "ru-holidays.ics"
    marked.write_bytes(marked_bytes)
    unmarked = work / "ru-holidays-unmarked.ics"
    unmarked.write_bytes(marked_bytes.replace(b"CATEGORIES:Holiday\r\n", b""))
    if b"CATEGORIES" in unmarked.read_bytes():
        sys.exit("the unmarked calendar still has a category")
    failures = []

    data = work / "Tavorin.txt"
    data.write_bytes(b"RUS\r\n")
    code, report, errors = run(cli, "import", "-f", data, marked, "--country", "RUS")
    if code != 0:
        sys.exit(f"import: exit {code}: {errors}")
    for calendar, told in [(marked, ""), (unmarked, "не отмечено как выходной")]:
        code, out, errors = run(cli, "check", "-f", data, "--against", calendar)
        if code != 0 or errors or (told not in out if told else out):
            failures.append(f"{calendar.name}: exit {code}, out {out!r}, err {errors!r}")

    # The records of 12 June deleted: every year's День России is missing.
    lines = data.read_bytes().split(b"\r\n")
    kept = [line for line in lines if not line.startswith(b"06 12 ")]
    if len(kept) != len(lines) - 1:
        sys.exit(f"the import gave no one record of 12 June: {report}")
    data.write_bytes(b"\r\n".join(kept))
    expected = {day.strftime("%d.%m.%Y") for day, name in days.items()
                if (day.month, day.day) == (6, 12)}
    for calendar in [marked, unmarked]:
        code, out, errors = run(cli, "check", "-f", data, "--against", calendar)
        found = set(re.findall(r"^[^\n]*: (\d\d\.\d\d\.\d{4}): выходной по источнику", out, re.M))
        count = f"{calendar}: список расходится с источником в днях: {len(expected)}\n"
        if code != 1 or found != expected or not out.endswith(count) or errors:
            failures.append(f"{calendar.name} without 12 June: exit {code}, found "
                            f"{sorted(found)}, expected {sorted(expected)}: {out!r} {errors!r}")

    empty = work / "empty.ics"
    empty.write_bytes(b"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//x//\r\nEND:VCALENDAR\r\n")
    code, out, errors = run(cli, "check", "-f", data, "--against", empty)
    if code != 1 or out or "сравнить нельзя" not in errors:
        failures.append(f"an empty calendar: exit {code}, out {out!r}, err {errors!r}")

    if failures:
        sys.exit("\n".join(failures))
    print(f"a holiday calendar of {FIRST}-{LAST} checked against as expected")


if __name__ == "__main__":
    main(*sys.argv[1:3])
