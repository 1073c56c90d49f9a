#!/usr/bin/python3
"""Long names survive our iCalendar export as an independent client reads it.

    fold_export.py TAVORIN_CLI WORK_DIR

A list of records whose names are 1 to 200 characters long (Cyrillic, ASCII
and mixed, with the characters TEXT values escape), exported with
`tavorin-cli export --all`: every physical line must end in CR LF, hold at
most 75 octets and begin on a whole UTF-8 character, and python3-icalendar
(a Debian package) must read back every name exactly.
"""
import pathlib
import random
import subprocess
import sys

import icalendar

ALPHABETS = [
    "абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
    "abcdefghijklmnopqrstuvwxyz0123456789",
    "аbвgдеЁ ;,жzи",
    # python3-icalendar reads an escaped backslash wrongly when another
    # escaped backslash, a semicolon or a comma follows it, so here a
    # backslash stands apart from them; libical reads them all mixed in our
    # own tests.
    "жz\\Ёa b",
]


def names():
    rng = random.Random(20261215)
    for alphabet in ALPHABETS:
        for length in range(1, 201):
            name = "".join(rng.choice(alphabet) for _ in range(length))
            name = name.replace("\\\\", "\\a")  # see ALPHABETS
            if name[0] == " " or name[-1] == " ":
                name = "x" + name[1:-1] + "x" if length > 1 else "x"
            yield name


def main():
    cli, work = sys.argv[1], pathlib.Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    expected = list(names())
    lines = ["ALL"]
    for number, name in enumerate(expected):
        month = number % 12 + 1
        lines.append(f"{month:02d} 01 ALL 0           {name}")
    data = work / "Tavorin.txt"
    data.write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1251"))
    out = work / "long.ics"
    subprocess.run([cli, "export", "--all", "-f", str(data), "-o", str(out)], check=True)

    raw = out.read_bytes()
    failures = []
    if not raw.endswith(b"\r\n"):
        failures.append("the calendar does not end with CR LF")
    for number, line in enumerate(raw.split(b"\r\n")[:-1], start=1):
        if b"\r" in line or b"\n" in line:
            failures.append(f"line {number}: a bare line break: {line!r}")
        if len(line) > 75:
            failures.append(f"line {number}: {len(line)} octets")
        if line and line[0] & 0xC0 == 0x80:
            failures.append(f"line {number}: starts inside a character")

    calendar = icalendar.Calendar.from_ical(raw)
    summaries = [str(event.get("SUMMARY")) for event in calendar.walk("VEVENT")]
    # The export keeps the file's order of records only per date; compare as sets of names.
    if sorted(summaries) != sorted(expected):
        missing = sorted(set(expected) - set(summaries))[:3]
        extra = sorted(set(summaries) - set(expected))[:3]
        failures.append(f"names differ: missing {missing!r}, unexpected {extra!r}")

    for failure in failures[:20]:
        print("FAIL:", failure)
    if failures:
        return 1
    line_count = raw.count(b"\r\n")
    print(f"ok: {len(expected)} names, {line_count} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
