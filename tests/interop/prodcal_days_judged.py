#!/usr/bin/python3
"""Production calendars imported by tavorin-cli, judged day by day against the
XML itself as Python's own XML parser reads it: a listed t="1" is a day off,
t="2" a shortened working day (on a Saturday too), t="3" a working weekend
day, an unlisted Saturday or Sunday a day off, any other day a working day.

Each file goes into an empty list of its country; `calendar --format json`
of its year must then give every day's `working` and `shortened` as the file
does, with the weekday Python's datetime reckons. Russia's 2024, 2025 and
2026 must also come to their published 248, 247 and 247 working days.

Then the files of consecutive years of one country go into one list a year
at a time, as an accountant imports each when it comes out: that list must
be the one all of them give at once, every day of their years must be as
its file says, and the years just before and after must hold nothing but
their weekends (a year's file speaks for that year only).

    prodcal_days_judged.py TAVORIN_CLI WORK_DIR FIXTURES [PUBLISHED_DIR]

FIXTURES holds the files written for the tests (ru2024.xml ...); the
published files of PUBLISHED_DIR (cc-yyyy.xml) are judged too when it exists.
"""
import datetime
import json
import pathlib
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

CODES = {"ru": "RUS", "by": "BLR", "kz": "KAZ", "ua": "UKR", "uz": "UZB"}
WEEKDAYS = ["пн", "вт", "ср", "чт", "пт", "сб", "вс"]
FIXTURES = ["ru2024.xml", "ru2025.xml", "ru2026.xml", "by2024.xml", "by2025.xml"]
# A Saturday t="2" in most of them (RU 28.04.2018, BY 29.04.2017), and
# countries and years the fixtures do not have.
PUBLISHED = ["ru-2018.xml", "ru-2023.xml", "by-2017.xml", "by-2020.xml", "kz-2019.xml",
             "ua-2016.xml", "uz-2024.xml"]
# Consecutive years of one country, a year at a time into one list.
SERIES = [["ru2020.xml", "ru2021.xml", "ru2022.xml"], ["ru2024.xml", "ru2025.xml", "ru2026.xml"],
          ["by2024.xml", "by2025.xml"]]
PUBLISHED_SERIES = [[f"{country}-{year}.xml" for year in range(first, 2024)]
                    for country, first in (("ru", 2013), ("by", 2015), ("kz", 2015))]
PUBLISHED_WORKING_DAYS = {("RUS", 2024): 248, ("RUS", 2025): 247, ("RUS", 2026): 247}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def judge(path):
    """The file's country code, year and {date: (working, shortened)}."""
    root = ElementTree.parse(path).getroot()
    year = int(root.get("year"))
    country = root.get("country") or path.name[:2]
    listed = {}
    for day in root.iter("day"):
        month, number = (int(part) for part in day.get("d").split("."))
        listed[datetime.date(year, month, number)] = day.get("t")
    days = {}
    date = datetime.date(year, 1, 1)
    while date.year == year:
        kind = listed.get(date)
        if kind is None:
            days[date] = (date.weekday() < 5, False)
        else:
            days[date] = (kind in ("2", "3"), kind == "2")
        date += datetime.timedelta(days=1)
    return CODES[country], year, days


def run(cli, *arguments):
    result = subprocess.run([cli, *map(str, arguments)], capture_output=True)
    if result.returncode != 0:
        raise RuntimeError(f"{arguments}: {result.stderr.decode('utf-8')}")
    return result.stdout.decode("utf-8")


def shown_days(cli, data, code, year):
    """{date: (working, shortened)} as `calendar --format json` shows the year."""
    shown = json.loads(run(cli, "calendar", "-f", data, "--country", code, "--year", year,
                           "--format", "json"))
    return {datetime.date.fromisoformat(day["date"]): (day["working"], day["shortened"])
            for day in shown}


def only_weekends(year):
    days = {}
    date = datetime.date(year, 1, 1)
    while date.year == year:
        days[date] = (date.weekday() < 5, False)
        date += datetime.timedelta(days=1)
    return days


def compare_series(cli, work, paths):
    judged = [judge(path) for path in paths]
    code = judged[0][0]
    name = f"{paths[0].stem}-{paths[-1].stem}"
    one_by_one = work / f"{name}.one-by-one.txt"
    at_once = work / f"{name}.at-once.txt"
    for data in (one_by_one, at_once):
        data.write_bytes(f"{code}\r\n".encode("cp1251"))
    for path in paths:
        run(cli, "import", "-f", one_by_one, path, "--country", code)
    run(cli, "import", "-f", at_once, *paths, "--country", code)
    check(one_by_one.read_bytes() == at_once.read_bytes(),
          f"{name}: a year at a time gives another list than all at once")
    years = [year for _, year, _ in judged]
    expected_years = [(year, days) for _, year, days in judged]
    expected_years += [(years[0] - 1, only_weekends(years[0] - 1)),
                       (years[-1] + 1, only_weekends(years[-1] + 1))]
    for year, expected in expected_years:
        shown = shown_days(cli, one_by_one, code, year)
        wrong = [date for date in expected if shown.get(date) != expected[date]]
        check(not wrong, f"{name}: {year}: {len(wrong)} days not as the files say, first "
              f"{wrong[:3]}")


def compare(cli, work, path):
    code, year, expected = judge(path)
    data = work / (path.stem + ".txt")
    data.write_bytes(f"{code}\r\n".encode("cp1251"))
    run(cli, "import", "-f", data, path, "--country", code)
    shown = json.loads(run(cli, "calendar", "-f", data, "--country", code, "--year", year,
                           "--format", "json"))
    check(len(shown) == len(expected), f"{path.name}: {len(shown)} days, not {len(expected)}")
    for day in shown:
        date = datetime.date.fromisoformat(day["date"])
        check(day["weekday"] == WEEKDAYS[date.weekday()], f"{path.name}: {day}")
        check(all(set(event) == {"name", "country", "day_off"} for event in day["events"]),
              f"{path.name}: {day}")
        working, shortened = expected.get(date, (None, None))
        check((day["working"], day["shortened"]) == (working, shortened),
              f"{path.name}: {date}: working {day['working']}, shortened {day['shortened']}; "
              f"the file says working {working}, shortened {shortened}")
    total = sum(working for working, _ in expected.values())
    published = PUBLISHED_WORKING_DAYS.get((code, year))
    if published is not None:
        check(total == published, f"{path.name}: the file gives {total}, published {published}")
        shown_total = sum(day["working"] for day in shown)
        check(shown_total == published,
              f"{path.name}: tavorin-cli gives {shown_total} working days, not {published}")
    return code, year, total


def main():
    cli = sys.argv[1]
    work = pathlib.Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    paths = [pathlib.Path(sys.argv[3]) / name for name in FIXTURES]
    if len(sys.argv) > 4 and pathlib.Path(sys.argv[4]).is_dir():
        paths += [pathlib.Path(sys.argv[4]) / name for name in PUBLISHED
                  if (pathlib.Path(sys.argv[4]) / name).exists()]
    for path in paths:
        code, year, total = compare(cli, work, path)
        print(f"{path.name}: {code} {year}: {total} working days")
    series = [[pathlib.Path(sys.argv[3]) / name for name in names] for names in SERIES]
    if len(sys.argv) > 4 and pathlib.Path(sys.argv[4]).is_dir():
        series += [[pathlib.Path(sys.argv[4]) / name for name in names]
                   for names in PUBLISHED_SERIES
                   if all((pathlib.Path(sys.argv[4]) / name).exists() for name in names)]
    for paths in series:
        compare_series(cli, work, paths)
        print(f"{paths[0].name} to {paths[-1].name}: a year at a time into one list")
    for failure in failures[:40]:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
