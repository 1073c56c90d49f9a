#!/usr/bin/python3
"""Yearly series with EXDATE, RDATE and overrides of one occurrence
(RECURRENCE-ID), and finite rules that are yearly or one run of days however
they are written, imported by tavorin-cli: the dates of the records are
exactly the dates an independent client expands the calendar to.

    series_changes.py TAVORIN_CLI WORK_DIR

The client is python3-recurring-ical-events over python3-icalendar (Debian
packages), over 2015-2035; every day an occurrence covers counts, and an
occurrence the client marks STATUS:CANCELLED does not take place.
"""
import datetime
import pathlib
import re
import subprocess
import sys

import icalendar
import recurring_ical_events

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
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tavorin tests//series changes//EN"]
    for uid, body in EVENTS:
        lines += ["BEGIN:VEVENT", f"UID:{uid}@tests", "DTSTAMP:20240101T000000Z"]
        lines += body.split("\n") + ["END:VEVENT"]
    lines.append("END:VCALENDAR")
    return "\r\n".join(lines) + "\r\n"


def client_dates(text):
    calendar = icalendar.Calendar.from_ical(text)
    dates = {}
    for event in recurring_ical_events.of(calendar).between(
            datetime.date(WINDOW[0], 1, 1), datetime.date(WINDOW[1] + 1, 1, 1)):
        # The client hands a cancelled occurrence on, marked: it does not take place.
        if str(event.get("STATUS", "")).upper() == "CANCELLED":
            continue
        start = event["DTSTART"].dt
        # A DATE start without DTEND is one day (RFC 5545); the client gives it none.
        end = event["DTEND"].dt if "DTEND" in event else start
        end = max(end, start + datetime.timedelta(days=1))
        day = start
        while day < end:
            if WINDOW[0] <= day.year <= WINDOW[1]:
                dates.setdefault(str(event["SUMMARY"]), set()).add(day)
            day += datetime.timedelta(days=1)
    return dates


def our_dates(data):
    dates = {}
    for line in data.read_bytes().decode("cp1251").split("\r\n")[1:]:
        match = re.match(r"(\d\d) (\d\d) ... [01] (....) (....) (.+)$", line)
        if not match:
            continue
        introduced = int(match[3]) if match[3].strip() else WINDOW[0]
        withdrawn = int(match[4]) if match[4].strip() else WINDOW[1] + 1
        for year in range(max(introduced, WINDOW[0]), min(withdrawn, WINDOW[1] + 1)):
            try:
                day = datetime.date(year, int(match[1]), int(match[2]))
            except ValueError:
                continue
            dates.setdefault(match[5], set()).add(day)
    return dates


def main():
    cli, work = sys.argv[1], pathlib.Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    text = calendar_text()
    source = work / "series.ics"
    source.write_text(text, encoding="utf-8", newline="")
    data = work / "Tavorin.txt"
    data.write_bytes(b"RUS\r\n")
    result = subprocess.run([cli, "import", "-f", str(data), str(source), "--country", "RUS"],
                            capture_output=True)
    if result.returncode != 0:
        print("FAIL: import exited", result.returncode, result.stderr.decode())
        return 1
    theirs, ours = client_dates(text), our_dates(data)
    failures = []
    for name in sorted(set(theirs) | set(ours)):
        mine, client = ours.get(name, set()), theirs.get(name, set())
        if mine != client:
            failures.append(f"{name}: ours lacks {sorted(client - mine)[:5]}, "
                            f"has more {sorted(mine - client)[:5]}")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"ok: {len(theirs)} series, {sum(map(len, theirs.values()))} dates")
    return 0


if __name__ == "__main__":
    sys.exit(main())
