#!/usr/bin/python3
"""All-day yearly events in calendars that name their zone (X-WR-TIMEZONE),
ended by an UNTIL in UTC, imported by tavorin-cli: the years of each record
are exactly the years in which an independent client finds the event.

    all_day_until.py TAVORIN_CLI WORK_DIR

The client is python3-recurring-ical-events over python3-icalendar (Debian
packages). It reads such an UNTIL by its date in UTC, we by the calendar's
wall time; the two agree wherever the UNTIL falls on the same date in both,
which noon in UTC does for every zone from UTC-12 to UTC+11, and those are
the cases here. Near midnight they part, and there the calendar's zone is
what its owner meant (tests/exchange/icalendar_test.cpp holds those cases).
"""
import datetime
import pathlib
import re
import subprocess
import sys

import icalendar
import recurring_ical_events

ZONES = ["Etc/GMT+12", "Pacific/Honolulu", "America/Los_Angeles", "America/New_York",
         "Europe/London", "Europe/Moscow", "Asia/Kolkata", "Asia/Vladivostok", "Etc/GMT-11"]
START = "20190612"
# The day before the 2023 occurrence and its own day, at noon in UTC.
UNTILS = ["20230611T120000Z", "20230612T120000Z"]
WINDOW = (2015, 2030)


def calendar_text(zone):
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tavorin tests//all-day until//EN",
             f"X-WR-TIMEZONE:{zone}"]
    for number, until in enumerate(UNTILS):
        lines += ["BEGIN:VEVENT", f"UID:A{number}@tests", "DTSTAMP:20240101T000000Z",
                  f"DTSTART;VALUE=DATE:{START}", f"RRULE:FREQ=YEARLY;UNTIL={until}",
                  f"SUMMARY:A{number}", "END:VEVENT"]
    lines.append("END:VCALENDAR")
    return "\r\n".join(lines) + "\r\n"


def client_years(text):
    calendar = icalendar.Calendar.from_ical(text)
    years = {}
    for event in recurring_ical_events.of(calendar).between(
            datetime.date(WINDOW[0], 1, 1), datetime.date(WINDOW[1] + 1, 1, 1)):
        years.setdefault(str(event["SUMMARY"]), set()).add(event["DTSTART"].dt.year)
    return years


def our_years(data):
    years = {}
    for line in data.read_bytes().decode("cp1251").split("\r\n")[1:]:
        match = re.match(r"(\d\d) (\d\d) ... [01] (....) (....) (A\d+)$", line)
        if not match:
            continue
        introduced = int(match[3]) if match[3].strip() else WINDOW[0]
        withdrawn = int(match[4]) if match[4].strip() else WINDOW[1] + 1
        years[match[5]] = set(range(max(introduced, WINDOW[0]), min(withdrawn, WINDOW[1] + 1)))
    return years


def main():
    cli, work = sys.argv[1], pathlib.Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    failures = []
    count = 0
    for zone in ZONES:
        text = calendar_text(zone)
        source = work / "all_day.ics"
        source.write_text(text, encoding="utf-8", newline="")
        data = work / "Tavorin.txt"
        data.write_bytes(b"RUS\r\n")
        result = subprocess.run([cli, "import", "-f", str(data), str(source), "--country", "RUS"],
                                capture_output=True)
        if result.returncode != 0:
            print("FAIL: import exited", result.returncode, result.stderr.decode())
            return 1
        theirs = client_years(text)
        ours = our_years(data)
        for name in sorted(theirs):
            count += 1
            if ours.get(name) != theirs[name]:
                failures.append(f"{zone} {name}: ours {sorted(ours.get(name, []))}, "
                                f"client {sorted(theirs[name])}")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        print(f"{len(failures)} of {count} cases disagree")
        return 1
    print(f"ok: {count} cases")
    return 0


if __name__ == "__main__":
    sys.exit(main())
