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
import sys

import pytz

from calendar_judge import (calendar, client_dates, disagreements, imported, record_dates,
                            verdict)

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
    events = []
    for name, zone, hour, minute, shift in cases():
        tz = pytz.timezone(zone)
        occurrence = tz.localize(datetime.datetime(2022, START[1], START[2], hour, minute))
        until = occurrence.astimezone(pytz.utc) + datetime.timedelta(seconds=shift)
        events.append([f"UID:{name}@tests", "DTSTAMP:20240101T000000Z",
                       f"DTSTART;TZID={zone}:{START[0]:04d}{START[1]:02d}{START[2]:02d}"
                       f"T{hour:02d}{minute:02d}00",
                       f"RRULE:FREQ=YEARLY;UNTIL={until:%Y%m%dT%H%M%S}Z", f"SUMMARY:{name}"])
    return calendar(events, "until")


def main():
    cli, work = sys.argv[1], sys.argv[2]
    text = calendar_text()
    ours = record_dates(imported(cli, work, text), WINDOW)
    theirs = client_dates(text, WINDOW)
    details = {name: f"{zone} {hour:02d}:{minute:02d} UNTIL {shift:+d} s"
               for name, zone, hour, minute, shift in cases()}
    failures = [f"{details.get(line.split(':')[0], '')} {line}"
                for line in disagreements(ours, theirs)]
    return verdict(failures, f"{len(details)} cases")


if __name__ == "__main__":
    sys.exit(main())
