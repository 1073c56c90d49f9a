#!/usr/bin/python3
"""tavorin-cli's calendar page as a PDF reader sees it.

    pdf_read_back.py TAVORIN_CLI WORK_DIR

poppler-utils reads back what `tavorin-cli calendar --format pdf` writes:
pdfinfo the pages (A4 landscape, one for a short list, more for a long one),
pdffonts the fonts (DejaVu Sans, embedded, with their Unicode maps), and
pdftotext the text: the title, the month names and each event of the year,
in date order, with its weekday as Python's datetime reckons it and
"выходной" for a day off. Exits 77 (skipped) when poppler-utils is missing.
"""
import datetime
import pathlib
import re
import shutil
import subprocess
import sys

TOOLS = ["pdfinfo", "pdftotext", "pdffonts"]
MONTHS = ["Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август",
          "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"]
LEGEND = ["выходной день", "суббота и воскресенье", "рабочая суббота", "сокращённый день"]
WEEKDAYS = ["пн", "вт", "ср", "чт", "пт", "сб", "вс"]
EVENT_LINE = re.compile(r"^\d\d\.\d\d ")

SHORT_LIST = [
    "RUS",
    "05 09 RUS 1 1945      День Победы",
    "01 07 BLR 1           Рождество",
    "03 08 ALL 0           Женский день",
    "06 12 RUS 1 1992      День России",
    "11 07 RUS 1 1996 2005 День согласия",
    "01 01 ALL 1           Новый год",
    "04 12 RUS 0 2027      День будущего",
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def write_list(path, lines):
    path.write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1251"))


def run(*arguments):
    return subprocess.run(arguments, check=True, capture_output=True, text=True).stdout


def calendar_pdf(cli, data, out, *options):
    subprocess.run([cli, "calendar", "-f", str(data), "--format", "pdf", "-o", str(out),
                    *options], check=True)
    return out


def page_count(pdf):
    return int(re.search(r"^Pages:\s+(\d+)$", run("pdfinfo", str(pdf)), re.M).group(1))


def check_pages_are_a4_landscape(pdf, name):
    count = page_count(pdf)
    sizes = re.findall(r"^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts(.*)$",
                       run("pdfinfo", "-f", "1", "-l", str(count), str(pdf)), re.M)
    check(len(sizes) == count, f"{name}: {len(sizes)} page sizes for {count} pages")
    for width, height, rest in sizes:
        check((round(float(width)), round(float(height))) == (842, 595) and "A4" in rest,
              f"{name}: a page of {width} x {height} pts{rest}, not A4 landscape")


def check_fonts(pdf, name):
    rows = run("pdffonts", str(pdf)).splitlines()[2:]
    check(rows, f"{name}: no fonts")
    for row in rows:
        fields = row.split()
        # name, type..., encoding, emb, sub, uni, object, generation
        emb, uni = fields[-5], fields[-3]
        check(re.fullmatch(r"(\w+\+)?DejaVuSans(-Bold)?", fields[0]) is not None,
              f"{name}: font {fields[0]} is not DejaVu Sans")
        check(emb == "yes" and uni == "yes", f"{name}: font {fields[0]} emb={emb} uni={uni}")


def text(pdf, *options):
    return run("pdftotext", *options, str(pdf), "-")


def event_lines(pdf):
    return [line.strip() for line in text(pdf, "-raw").splitlines() if EVENT_LINE.match(line)]


def expected_line(date, name, day_off):
    line = f"{date:%d.%m} {WEEKDAYS[date.weekday()]} {name}"
    return line + " выходной" if day_off else line


def short_list(cli, work):
    data = work / "short.txt"
    write_list(data, SHORT_LIST)
    cases = [
        ([], "RUS", 2026, [
            (datetime.date(2026, 1, 1), "Новый год", True),
            (datetime.date(2026, 3, 8), "Женский день", False),
            (datetime.date(2026, 5, 9), "День Победы", True),
            (datetime.date(2026, 6, 12), "День России", True),
        ]),
        (["--country", "BLR"], "BLR", 2025, [
            (datetime.date(2025, 1, 1), "Новый год", True),
            (datetime.date(2025, 1, 7), "Рождество", True),
            (datetime.date(2025, 3, 8), "Женский день", False),
        ]),
        ([], "RUS", 2004, [  # before its withdrawal; Women's Day on a Monday
            (datetime.date(2004, 1, 1), "Новый год", True),
            (datetime.date(2004, 3, 8), "Женский день", False),
            (datetime.date(2004, 5, 9), "День Победы", True),
            (datetime.date(2004, 6, 12), "День России", True),
            (datetime.date(2004, 11, 7), "День согласия", True),
        ]),
    ]
    for options, country, year, events in cases:
        name = f"short list, {country} {year}"
        pdf = calendar_pdf(cli, data, work / f"short-{country}-{year}.pdf", "--year", str(year),
                           *options)
        check(page_count(pdf) == 1, f"{name}: {page_count(pdf)} pages, not 1")
        check_pages_are_a4_landscape(pdf, name)
        check_fonts(pdf, name)
        layout = text(pdf, "-layout")
        title = f"Календарь на {year} год — {country}"
        check(title in layout, f"{name}: no title «{title}»")
        for month in MONTHS:
            check(re.search(rf"\b{month}\b", layout) is not None, f"{name}: no {month}")
        # The legend names the working Saturday and the shortened day too.
        for meaning in LEGEND:
            check(meaning in layout, f"{name}: the legend has no «{meaning}»")
        expected = [expected_line(*event) for event in events]
        check(event_lines(pdf) == expected, f"{name}: events {event_lines(pdf)}, not {expected}")


def long_list(cli, work):
    """150 events of ALL, every other day of 2026, every third a day off."""
    data = work / "long.txt"
    first = datetime.date(2026, 1, 1)
    events = [(first + datetime.timedelta(days=2 * i), f"Событие {i + 1:03d}", i % 3 == 0)
              for i in range(150)]
    write_list(data, ["ALL"] + [f"{d:%m %d} ALL {int(off)}           {n}" for d, n, off in events])
    name = "long list"
    pdf = calendar_pdf(cli, data, work / "long.pdf", "--year", "2026")
    pages = page_count(pdf)
    check(pages >= 2, f"{name}: {pages} pages")
    check_pages_are_a4_landscape(pdf, name)
    check_fonts(pdf, name)
    expected = [expected_line(*event) for event in events]
    check(event_lines(pdf) == expected, f"{name}: the events differ from\n" + "\n".join(expected))
    for page in range(2, pages + 1):
        shown = text(pdf, "-layout", "-f", str(page), "-l", str(page))
        check("Календарь на 2026 год — ALL (продолжение)" in shown, f"{name}: page {page} title")
        check(f"Страница {page} из {pages}" in shown, f"{name}: page {page} number")
        check(not any(month in shown for month in MONTHS), f"{name}: months on page {page}")
        check(re.search(r"^\s*\d\d\.\d\d ", shown, re.M) is not None,
              f"{name}: no events on page {page}")
    check("Январь" in text(pdf, "-layout", "-f", "1", "-l", "1"), f"{name}: page 1 months")


def main():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("skipped: poppler-utils is not installed (" + ", ".join(missing) + ")")
        return 77
    cli, work = sys.argv[1], pathlib.Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    short_list(cli, work)
    long_list(cli, work)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
