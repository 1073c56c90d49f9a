#!/usr/bin/python3
"""A per-year public-holiday calendar over 2015-2030, made by python3-holidays
(one event per holiday per year, as holiday services publish them), imported
by tavorin-cli into an empty list: for every year of the span, `list --year`
gives exactly the calendar's dates and names of that year (a name longer
than 30 characters as a start of it that ends at a word and fits in 30, as
the list keeps it): moving feasts too, kept as a record a
year, with the rule their dates follow named in the report (Радуница is
Orthodox Easter + 9 days, Трійця + 49). Nothing is ever shown that the
calendar does not have in that year.

    per_year_span.py TAVORIN_CLI WORK_DIR
"""
import csv
import io
import pathlib
import subprocess
import sys

from make_holiday_fixture import holiday_calendar

# country, its code, the report lines a moving feast must have
COUNTRIES = [("UA", "UKR", ["Трійця: pascha+49, 2015-2030"]),
             ("BY", "BLR", ["Радуница: pascha+9, 2015-2030"]),
             ("RU", "RUS", [])]
SPAN = (2015, 2030)


def run(cli, *args):
    result = subprocess.run([cli, *map(str, args)], capture_output=True)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def kept_as(shown, name):
    """Whether the list's `shown` is how it keeps the calendar's `name`."""
    name = name.strip()
    if len(name) <= 30:
        return shown == name
    return (0 < len(shown) <= 30 and shown == shown.strip() and name.startswith(shown)
            and not name[len(shown)].isalnum())


def check(cli, work, country, code, rules):
    days, calendar = holiday_calendar(country, *SPAN)
    source = work / f"{country}.ics"
    source.write_bytes(calendar)
    data = work / f"{country}.txt"
    data.write_bytes(f"{code}\r\n".encode("cp1251"))
    status, report, errors = run(cli, "import", "-f", data, source, "--country", code)
    if status != 0:
        return [f"{country}: import exited {status}: {errors}"]
    failures = [f"{country}: the report lacks '{rule}':\n{report}"
                for rule in rules if f"  {rule}\n" not in report]
    for year in range(SPAN[0], SPAN[1] + 1):
        source_days = [(day.month, day.day, name)
                       for day, name in days.items() if day.year == year]
        status, listed, errors = run(cli, "list", "-f", data, "--year", year, "--format", "csv")
        if status != 0:
            failures.append(f"{country} {year}: list exited {status}: {errors}")
            continue
        shown = {(int(row["month"]), int(row["day"]), row["name"].strip())
                 for row in csv.DictReader(io.StringIO(listed))}
        # Nothing shown that the source does not have in that year, nothing
        # missing.
        def same(listed, source):
            return listed[:2] == source[:2] and kept_as(listed[2], source[2])
        extra = [entry for entry in shown if not any(same(entry, s) for s in source_days)]
        missing = [entry for entry in source_days if not any(same(s, entry) for s in shown)]
        if extra or missing:
            failures.append(f"{country} {year}: missing {sorted(missing)}, extra {sorted(extra)}")
    return failures


def main():
    cli, work = sys.argv[1], pathlib.Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    failures = []
    for country, code, rules in COUNTRIES:
        failures += check(cli, work, country, code, rules)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"ok: {len(COUNTRIES)} countries, {SPAN[0]}-{SPAN[1]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
