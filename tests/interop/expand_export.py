#!/usr/bin/python3
"""Our iCalendar export, expanded by an independent client, gives exactly the
dates of the records over two centuries.

    expand_export.py TAVORIN_CLI WORK_DIR

The client is python3-recurring-ical-events over python3-icalendar (Debian
packages). For every record, the dates the calendar expands to between 1900
and 2100 must be those on which the record occurs: from its year of
introduction (inclusive) to its year of withdrawal (exclusive), 29 February in
leap years only. A series that would start before 1970 starts in 1970 (many
clients mishandle earlier ones), unless the record is over by then.
"""
import datetime
import pathlib
import subprocess
import sys

import icalendar
import recurring_ical_events

WINDOW = (1900, 2100)

# month, day, day off, introduced, withdrawn, name (unique: it finds the VEVENT)
RECORDS = [
    (1, 1, 1, None, None, "Новый год"),
    (1, 7, 1, 1991, None, "Рождество Христово"),
    (11, 7, 1, 1996, 2005, "День согласия и примирения"),
    (11, 7, 1, 1918, 1992, "Годовщина революции"),
    (5, 9, 1, 1945, None, "День Победы"),
    (3, 8, 0, None, 1966, "Женский день до 1966"),
    (2, 29, 0, None, None, "Високосный день"),
    (2, 29, 0, 1897, 1905, "Високосный день 1897-1904"),
    (2, 29, 0, 2001, 2004, "Никогда: нет високосного года"),
    (12, 31, 0, 2000, 2001, "Один раз в 2000"),
    (6, 12, 1, 1992, None, "День России"),
    (4, 31, 0, None, None, "Тридцать первое апреля"),
    (10, 5, 0, 2030, 2020, "Отменено до введения"),
    # Its one day ends past any date a client holds: left out, with a warning,
    # or the client fails on the whole calendar.
    (12, 31, 0, 9999, None, "Только 31.12.9999"),
]


def occurs(record, year):
    month, day, _, introduced, withdrawn, _ = record
    if introduced and year < introduced or withdrawn and year >= withdrawn:
        return False
    try:
        datetime.date(year, month, day)
    except ValueError:
        return False
    return True


def series_start(record):
    """The first year the exported series may show, by the 1970 rule."""
    introduced = record[3]
    if introduced and introduced >= 1970:
        return introduced
    if any(occurs(record, year) for year in range(1970, WINDOW[1] + 1)):
        return 1970
    return introduced or 1900


def expected_dates(record):
    month, day = record[0], record[1]
    first = max(WINDOW[0], series_start(record))
    return [datetime.date(y, month, day) for y in range(first, WINDOW[1] + 1) if occurs(record, y)]


def line(record):
    month, day, day_off, introduced, withdrawn, name = record
    year = lambda y: f"{y:04d}" if y else "    "
    return f"{month:02d} {day:02d} RUS {day_off} {year(introduced)} {year(withdrawn)} {name}"


def main(cli, work):
    work = pathlib.Path(work)
    work.mkdir(parents=True, exist_ok=True)
    data = work / "Tavorin.txt"
    data.write_bytes(("\r\n".join(["RUS"] + [line(r) for r in RECORDS]) + "\r\n").encode("cp1251"))
    ics = work / "export.ics"
    result = subprocess.run([cli, "export", "-f", data, "--all", "--format", "ics", "-o", ics],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"export failed ({result.returncode}): {result.stderr}")

    calendar = icalendar.Calendar.from_ical(ics.read_bytes())
    assert calendar["VERSION"] == "2.0", calendar["VERSION"]
    expanded = {}
    for event in recurring_ical_events.of(calendar).between(
            datetime.date(WINDOW[0], 1, 1), datetime.date(WINDOW[1] + 1, 1, 1)):
        start = event["DTSTART"].dt
        assert not isinstance(start, datetime.datetime), f"{event['SUMMARY']}: not all-day"
        end = event["DTEND"].dt
        assert end - start == datetime.timedelta(days=1), f"{event['SUMMARY']}: lasts {end - start}"
        expanded.setdefault(str(event["SUMMARY"]), []).append(start)

    failures = []
    for record in RECORDS:
        name = record[5]
        want = expected_dates(record)
        got = sorted(expanded.pop(name, []))
        if got != want:
            missing = sorted(set(want) - set(got))[:5]
            extra = sorted(set(got) - set(want))[:5]
            failures.append(f"{name}: {len(got)} dates, want {len(want)}; "
                            f"missing {missing}, extra {extra}")
        if not want and name not in result.stderr:
            failures.append(f"{name}: never occurs, but the export did not report it")
    failures += [f"{name}: not a record of the file" for name in expanded]
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(RECORDS)} records: every expanded date as the rule gives, {WINDOW[0]}-{WINDOW[1]}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
