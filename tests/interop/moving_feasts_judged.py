#!/usr/bin/python3
"""Moving feasts added by tavorin-cli, judged by libraries that are not ours:

- `series` for Радуница (Orthodox Easter + 9 days) over 1991-2050 and for
  weekday rules: `list --year Y` shows exactly one record on the date
  python3-dateutil gives (its Orthodox `easter`, its `relativedelta` weekday)
  in every year of the span, and none in the years around it;
- a yearly weekday rule (`BYMONTH=..;BYDAY=..`) written by python3-icalendar
  and imported: each year shows exactly the dates python3-recurring-ical-events
  finds in it, for COUNT, UNTIL and a rule without an end (`--until`).

    moving_feasts_judged.py TAVORIN_CLI WORK_DIR
"""
import csv
import datetime
import io
import pathlib
import subprocess
import sys

import icalendar
import recurring_ical_events
from dateutil.easter import EASTER_ORTHODOX, easter
from dateutil.relativedelta import SU, relativedelta


def run(cli, *args):
    result = subprocess.run([cli, *map(str, args)], capture_output=True)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def listed(cli, data, country, year, name):
    """The (month, day) of the rows named `name` that `list --year` shows."""
    code, out, err = run(cli, "list", "-f", data, "--country", country, "--year", year,
                         "--format", "csv")
    if code != 0:
        raise RuntimeError(f"list --year {year} exited {code}: {err}")
    return sorted((int(row["month"]), int(row["day"]))
                  for row in csv.DictReader(io.StringIO(out)) if row["name"].strip() == name)


def check_series(cli, work, rule, name, first, last, date_of):
    data = work / f"series-{rule.replace('/', '_')}.txt"
    data.write_bytes(b"BLR\r\n")
    code, _, err = run(cli, "series", rule, "--name", name, "--country", "BLR", "--day-off",
                       "--from", first, "--to", last, "-f", data)
    if code != 0:
        return [f"series {rule}: exit {code}: {err}"]
    failures = []
    for year in range(first - 2, last + 3):
        expected = [(date_of(year).month, date_of(year).day)] if first <= year <= last else []
        shown = listed(cli, data, "BLR", year, name)
        if shown != expected:
            failures.append(f"series {rule} {year}: shown {shown}, expected {expected}")
    return failures


def weekday_calendar(start, **rule):
    calendar = icalendar.Calendar()
    calendar.add("prodid", "-//moving feasts judged//")
    calendar.add("version", "2.0")
    event = icalendar.Event()
    event.add("uid", "teachers@judged")
    event.add("dtstamp", datetime.datetime(2026, 1, 1, tzinfo=datetime.timezone.utc))
    event.add("summary", "Teachers")
    event.add("dtstart", start)
    event.add("rrule", {"freq": "yearly", **rule})
    calendar.add_component(event)
    return calendar


def check_import(cli, work, label, calendar, until):
    source = work / f"{label}.ics"
    source.write_bytes(calendar.to_ical())
    data = work / f"{label}.txt"
    data.write_bytes(b"RUS\r\n")
    code, report, err = run(cli, "import", "-f", data, source, "--country", "RUS",
                            "--until", until)
    if code != 0:
        return [f"{label}: import exited {code}: {err}"]
    failures = []
    for year in range(2010, until + 3):
        found = recurring_ical_events.of(calendar).between(
            datetime.date(year, 1, 1), datetime.date(year + 1, 1, 1))
        expected = [(event["DTSTART"].dt.month, event["DTSTART"].dt.day) for event in found]
        if year > until:
            expected = []  # an endless rule is taken up to --until only
        shown = listed(cli, data, "RUS", year, "Teachers")
        if shown != sorted(expected):
            failures.append(f"{label} {year}: shown {shown}, expected {sorted(expected)}\n{report}")
    return failures


def main():
    cli, work = sys.argv[1], pathlib.Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    failures = []
    failures += check_series(cli, work, "pascha+9", "Радуница", 1991, 2050,
                             lambda y: easter(y, EASTER_ORTHODOX) + datetime.timedelta(days=9))
    failures += check_series(cli, work, "-1SU/08", "День шахтёра", 2000, 2040,
                             lambda y: datetime.date(y, 8, 31) + relativedelta(weekday=SU(-1)))
    failures += check_series(cli, work, "1SU/10", "День учителя", 2000, 2040,
                             lambda y: datetime.date(y, 10, 1) + relativedelta(weekday=SU(+1)))
    start = datetime.date(2014, 10, 5)
    failures += check_import(cli, work, "count", weekday_calendar(start, bymonth=10,
                                                                  byday="1SU", count=9), 2030)
    failures += check_import(cli, work, "until", weekday_calendar(
        start, bymonth=10, byday="1SU", until=datetime.date(2022, 10, 1)), 2030)
    failures += check_import(cli, work, "endless", weekday_calendar(
        datetime.date(2014, 8, 31), bymonth=8, byday="-1SU"), 2027)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("ok: three series and three imported weekday rules agree with dateutil and "
          "recurring-ical-events")
    return 0


if __name__ == "__main__":
    sys.exit(main())
