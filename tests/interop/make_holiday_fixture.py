#!/usr/bin/python3
"""Writes a public-holiday calendar the way holiday services publish one: one
all-day VEVENT per holiday per year. It is made with other people's libraries
(Debian's python3-holidays for the dates, python3-icalendar for the file), so
it tests our import against a calendar that our own code did not write.

    apt-get install python3-holidays python3-icalendar
    /usr/bin/python3 tests/interop/make_holiday_fixture.py UA 2019 2023 \
        > tests/interop/fixtures/ua-holidays-2019-2023.ics

The output depends only on the arguments and the library's version (noted in
the calendar's PRODID), so it can be checked in and made again.
"""
import datetime
import sys

import holidays
import icalendar


def holiday_calendar(country, first_year, last_year):
    """The holidays of `country` in those years, and their calendar's bytes."""
    days = holidays.CountryHoliday(country, years=range(first_year, last_year + 1))
    calendar = icalendar.Calendar()
    calendar.add("prodid", f"-//python3-holidays {holidays.__version__}//{country}//")
    calendar.add("version", "2.0")
    calendar.add("x-wr-calname", f"Public holidays {country} {first_year}-{last_year}")
    stamp = datetime.datetime(2026, 1, 1, tzinfo=datetime.timezone.utc)
    for number, (day, name) in enumerate(sorted(days.items())):
        event = icalendar.Event()
        event.add("uid", f"{day.isoformat()}-{number}@holidays.{country.lower()}")
        event.add("dtstamp", stamp)
        event.add("summary", name)
        event.add("dtstart", day)
        event.add("dtend", day + datetime.timedelta(days=1))
        event.add("categories", ["Holiday"])
        event.add("transp", "TRANSPARENT")
        calendar.add_component(event)
    return days, calendar.to_ical()


def main(country, first_year, last_year):
    sys.stdout.buffer.write(holiday_calendar(country, first_year, last_year)[1])


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
