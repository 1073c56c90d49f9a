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
import sys

from calendar_judge import (calendar, client_dates, disagreements, imported, record_dates,
                            verdict)

ZONES = ["Etc/GMT+12", "Pacific/Honolulu", "America/Los_Angeles", "America/New_York",
         "Europe/London", "Europe/Moscow", "Asia/Kolkata", "Asia/Vladivostok", "Etc/GMT-11"]
START = "20190612"
# The day before the 2023 occurrence and its own day, at noon in UTC.
UNTILS = ["20230611T120000Z", "20230612T120000Z"]
WINDOW = (2015, 2030)


def calendar_text(zone):
    events = [[f"UID:A{number}@tests", "DTSTAMP:20240101T000000Z", f"DTSTART;VALUE=DATE:{START}",
               f"RRULE:FREQ=YEARLY;UNTIL={until}", f"SUMMARY:A{number}"]
              for number, until in enumerate(UNTILS)]
    return calendar(events, "all-day until", [f"X-WR-TIMEZONE:{zone}"])


def main():
    cli, work = sys.argv[1], sys.argv[2]
    failures = []
    for zone in ZONES:
        text = calendar_text(zone)
        ours = record_dates(imported(cli, work, text), WINDOW)
        failures += [f"{zone} {line}" for line in disagreements(ours, client_dates(text, WINDOW))]
    return verdict(failures, f"{len(ZONES) * len(UNTILS)} cases")


if __name__ == "__main__":
    sys.exit(main())
