"""What the calendar interop tests share: a calendar imported by tavorin-cli
into a list of its own, the dates its records give, and the dates an
independent client (python3-recurring-ical-events over python3-icalendar,
Debian packages) expands the same calendar to."""
import datetime
import pathlib
import re
import subprocess

import icalendar
import recurring_ical_events

RECORD_LINE = re.compile(r"(\d\d) (\d\d) ... [01] (....) (....) (.+)$")


def calendar(events, prodid, head=()):
    """A VCALENDAR of `events` (each a list of lines), CR LF line ends."""
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", f"PRODID:-//Tavorin tests//{prodid}//EN", *head]
    for event in events:
        lines += ["BEGIN:VEVENT", *event, "END:VEVENT"]
    lines.append("END:VCALENDAR")
    return "\r\n".join(lines) + "\r\n"


def imported(cli, work, text):
    """The data file an import of the calendar `text` into an empty list gives."""
    work = pathlib.Path(work)
    work.mkdir(parents=True, exist_ok=True)
    source = work / "calendar.ics"
    source.write_text(text, encoding="utf-8", newline="")
    data = work / "Tavorin.txt"
    data.write_bytes(b"RUS\r\n")
    result = subprocess.run([cli, "import", "-f", str(data), str(source), "--country", "RUS"],
                            capture_output=True)
    if result.returncode != 0:
        raise SystemExit(f"FAIL: import exited {result.returncode}: {result.stderr.decode()}")
    return data


def record_years(data, window):
    """Each name's years within `window` (first, last), from the list's records."""
    years = {}
    for line in data.read_bytes().decode("cp1251").split("\r\n")[1:]:
        match = RECORD_LINE.match(line)
        if match:
            introduced = int(match[3]) if match[3].strip() else window[0]
            withdrawn = int(match[4]) if match[4].strip() else window[1] + 1
            span = range(max(introduced, window[0]), min(withdrawn, window[1] + 1))
            years.setdefault(match[5], set()).update(
                (year, int(match[1]), int(match[2])) for year in span)
    return years


def record_dates(data, window):
    """Each name's dates within `window`, from the list's records."""
    dates = {}
    for name, days in record_years(data, window).items():
        for year, month, day in days:
            try:
                dates.setdefault(name, set()).add(datetime.date(year, month, day))
            except ValueError:
                pass  # 29 February of a common year
    return dates


def client_dates(text, window):
    """Each SUMMARY's dates within `window` as the client expands the calendar:
    every day an occurrence covers; a DATE start without DTEND is one day
    (RFC 5545; the client gives it none); an occurrence the client marks
    STATUS:CANCELLED does not take place."""
    expanded = recurring_ical_events.of(icalendar.Calendar.from_ical(text)).between(
        datetime.date(window[0], 1, 1), datetime.date(window[1] + 1, 1, 1))
    dates = {}
    for event in expanded:
        if str(event.get("STATUS", "")).upper() == "CANCELLED":
            continue
        start = event["DTSTART"].dt
        end = event["DTEND"].dt if "DTEND" in event else start
        day = start.date() if isinstance(start, datetime.datetime) else start
        last = end.date() if isinstance(end, datetime.datetime) else end
        last = max(last, day + datetime.timedelta(days=1))
        while day < last:
            if window[0] <= day.year <= window[1]:
                dates.setdefault(str(event["SUMMARY"]), set()).add(day)
            day += datetime.timedelta(days=1)
    return dates


def disagreements(ours, theirs):
    """A line for each name whose dates differ."""
    lines = []
    for name in sorted(set(ours) | set(theirs)):
        mine, client = ours.get(name, set()), theirs.get(name, set())
        if mine != client:
            lines.append(f"{name}: ours lacks {sorted(client - mine)[:5]}, "
                         f"has more {sorted(mine - client)[:5]}")
    return lines


def verdict(failures, summary):
    """The exit code: each failure printed, else the summary."""
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("ok:", summary)
    return 0
