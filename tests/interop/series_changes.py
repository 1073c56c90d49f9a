#!/usr/bin/python3
"""Yearly series with EXDATE, RDATE and overrides of one occurrence
(RECURRENCE-ID), and finite rules that are yearly or one run of days however
they are written, imported by tavorin-cli: the dates of the records are
exactly the dates an independent client expands the calendar to.

    series_changes.py TAVORIN_CLI WORK_DIR

The client is python3-recurring-ical-events over python3-icalendar (Debian
packages), over 2015-2035, as calendar_judge.py reads it.
"""
import sys

from calendar_judge import (calendar, client_dates, disagreements, imported, record_dates,
                            verdict)

WINDOW = (2015, 2035)

# (UID, the VEVENT's own lines): a series, or an override of one.
EVENTS = [
    ("ex", "DTSTART;VALUE=DATE:20180510\nRRULE:FREQ=YEARLY\nEXDATE;VALUE=DATE:20230510\n"
           "SUMMARY:Exdate endless"),
    ("ex2", "DTSTART;VALUE=DATE:20180510\nRRULE:FREQ=YEARLY;COUNT=6\n"
            "EXDATE;VALUE=DATE:20180510,20230510,20210511\nSUMMARY:Exdate ends"),
    ("span", "DTSTART;VALUE=DATE:20201231\nDURATION:P2D\nRRULE:FREQ=YEARLY;COUNT=5\n"
             "EXDATE;VALUE=DATE:20221231\nSUMMARY:Over New Year"),
    ("rd", "DTSTART;VALUE=DATE:20190601\nRRULE:FREQ=YEARLY;UNTIL=20281231\n"
           "RDATE;VALUE=DATE:20210615,20220601\nRDATE;VALUE=DATE:20300601\nSUMMARY:Rdate"),
    ("mv", "RECURRENCE-ID;VALUE=DATE:20240612\nDTSTART;VALUE=DATE:20240613\nSUMMARY:Moved"),
    ("mv", "DTSTART;VALUE=DATE:20190612\nRRULE:FREQ=YEARLY\nSUMMARY:Moved"),
    ("mv", "RECURRENCE-ID;VALUE=DATE:20260612\nDTSTART;VALUE=DATE:20260610\n"
           "SUMMARY:Moved and renamed"),
    ("cx", "DTSTART;VALUE=DATE:20190101\nRRULE:FREQ=YEARLY;UNTIL=20300101\nSUMMARY:Cancelled"),
    ("cx", "RECURRENCE-ID;VALUE=DATE:20250101\nDTSTART;VALUE=DATE:20250101\n"
           "STATUS:CANCELLED\nSUMMARY:Cancelled"),
    ("wk", "DTSTART;VALUE=DATE:20201004\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU;COUNT=8\n"
           "EXDATE;VALUE=DATE:20221002\nRDATE;VALUE=DATE:20221009\nSUMMARY:Weekday"),
    ("wk", "RECURRENCE-ID;VALUE=DATE:20241006\nDTSTART;VALUE=DATE:20241005\nSUMMARY:Weekday"),
    ("m12", "DTSTART;VALUE=DATE:20200510\nRRULE:FREQ=MONTHLY;INTERVAL=12\nSUMMARY:Monthly 12"),
    ("m12c", "DTSTART;VALUE=DATE:20200229\nRRULE:FREQ=MONTHLY;INTERVAL=12;COUNT=3\n"
             "SUMMARY:Monthly 12 leap"),
    ("m12d", "DTSTART;VALUE=DATE:20240512\nRRULE:FREQ=MONTHLY;INTERVAL=12;BYDAY=2SU;COUNT=4\n"
             "SUMMARY:Monthly 12 Sunday"),
    ("d8", "DTSTART;VALUE=DATE:20241228\nRRULE:FREQ=DAILY;COUNT=8\nSUMMARY:Daily 8"),
    ("w1", "DTSTART;VALUE=DATE:20240308\nRRULE:FREQ=WEEKLY;COUNT=1\nSUMMARY:Weekly 1"),
    ("ld", "DTSTART;VALUE=DATE:20231231\nRRULE:FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=-1\n"
           "SUMMARY:Last of December"),
    ("lf", "DTSTART;VALUE=DATE:20230228\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1;COUNT=5\n"
           "SUMMARY:Last of February"),
]


def calendar_text():
    return calendar([[f"UID:{uid}@tests", "DTSTAMP:20240101T000000Z", *body.split("\n")]
                     for uid, body in EVENTS], "series changes")


def main():
    cli, work = sys.argv[1], sys.argv[2]
    text = calendar_text()
    theirs = client_dates(text, WINDOW)
    failures = disagreements(record_dates(imported(cli, work, text), WINDOW), theirs)
    return verdict(failures, f"{len(theirs)} series, {sum(map(len, theirs.values()))} dates")


if __name__ == "__main__":
    sys.exit(main())
