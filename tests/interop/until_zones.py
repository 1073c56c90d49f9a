#!/usr/bin/python3
"""Yearly events with a time of day in zones from UTC-12 to UTC+14, ended by
an UNTIL in UTC within a day of an occurrence, imported by tavorin-cli: the
years of each record are exactly the years in which an independent client
finds the event.

    until_zones.py TAVORIN_CLI WORK_DIR

The client is python3-recurring-ical-events over python3-icalendar (Debian
packages). By RFC 5545 an occurrence counts when its start, as an instant in
its own zone, is not after UNTIL.
"""
import datetime
import pathlib
import re
import subprocess
import sys

import icalendar
import pytz
import recurring_ical_events

ZONES = ["Etc/GMT+12", "Pacific/Honolulu", "America/New_York", "America/Sao_Paulo",
         "Europe/London", "Europe/Moscow", "Asia/Kolkata", "Asia/Almaty",
         "Asia/Vladivostok", "Pacific/Auckland", "Pacific/Kiritimati"]
TIMES = [(0, 0), (6, 30), (18, 0), (23, 59)]
# UNTIL relative to the start of the 2022 occurrence, in seconds.
UNTIL_SHIFTS = [-86400, -3601, -1, 0, 1, 3600, 86399]
START = (2019, 3, 15)
WINDOW = (2015, 2030)


def cases():
    number = 0
    for zone in ZONES:
        for hour, minute in TIMES:
            for shift in UNTIL_SHIFTS:
                number += 1
                yield f"U{number:03d}", zone, hour, minute, shift


def calendar_text():
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tavorin tests//until//EN"]
    for name, zone, hour, minute, shift in cases():
        tz = pytz.timezone(zone)
        occurrence = tz.localize(datetime.datetime(2022, START[1], START[2], hour, minute))
        until = occurrence.astimezone(pytz.utc) + datetime.timedelta(seconds=shift)
        lines += ["BEGIN:VEVENT", f"UID:{name}@tests", "DTSTAMP:20240101T000000Z",
                  f"DTSTART;TZID={zone}:{START[0]:04d}{START[1]:02d}{START[2]:02d}"
                  f"T{hour:02d}{minute:02d}00",
                  f"RRULE:FREQ=YEARLY;UNTIL={until:%Y%m%dT%H%M%S}Z",
                  f"SUMMARY:{name}", "END:VEVENT"]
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
        match = re.match(r"(\d\d) (\d\d) ... [01] (....) (....) (U\d+)$", line)
        if not match:
            continue
        introduced = int(match[3]) if match[3].strip() else WINDOW[0]
        withdrawn = int(match[4]) if match[4].strip() else WINDOW[1] + 1
        span = range(max(introduced, WINDOW[0]), min(withdrawn, WINDOW[1] + 1))
        years[match[5]] = set(span)
    return years


def main():
    cli, work = sys.argv[1], pathlib.Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    source = work / "until.ics"
    source.write_text(calendar_text(), encoding="utf-8", newline="")
    data = work / "Tavorin.txt"
    data.write_bytes(b"RUS\r\n")
    result = subprocess.run([cli, "import", "-f", str(data), str(source), "--country", "RUS"],
                            capture_output=True)
    if result.returncode != 0:
        print("FAIL: import exited", result.returncode, result.stderr.decode())
        return 1
    theirs = client_years(source.read_text(encoding="utf-8"))
    ours = our_years(data)
    failures = []
    for name, zone, hour, minute, shift in cases():
        if ours.get(name) != theirs.get(name):
            failures.append(f"{name} {zone} {hour:02d}:{minute:02d} UNTIL {shift:+d} s: "
                            f"ours {sorted(ours.get(name, []))}, "
                            f"client {sorted(theirs.get(name, []))}")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        print(f"{len(failures)} of {len(list(cases()))} cases disagree")
        return 1
    print(f"ok: {len(list(cases()))} cases")
    return 0


if __name__ == "__main__":
    sys.exit(main())
