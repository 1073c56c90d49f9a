#!/usr/bin/python3
"""CSV and JSON judged by Python's own csv and json modules, both ways.

    tables_by_python.py TAVORIN_CLI WORK_DIR

A list with the awkward records (quotes, commas and semicolons in names, a
name the dialog cannot type, records that never occur) is read here by its
fixed columns. Every export of it (CSV, CSV for a spreadsheet, JSON) must
parse to exactly those records; tables Python writes of them (semicolons and
a byte-order mark as a Russian spreadsheet saves, JSON with \\u escapes) must
import into an empty list that is byte for byte the original.
"""
import csv
import io
import json
import pathlib
import subprocess
import sys

# Sorted as a save sorts (month, day, country), with ALL as its first line.
LIST = ("ALL\r\n"
        "01 01 ALL 1           Новый год\r\n"
        "02 29 KAZ 0 2097 2100 Високосный, которого нет\r\n"
        "05 09 RUS 1 1945      День \"Победы\"; салют\r\n"
        "06 01 ALL 0           Международный день защиты детей и подростков\r\n"
        "11 07 RUS 1 2005 1996 Выведен раньше, чем введён\r\n"
        "12 31 BLR 0      2000 'кавычки'  и ;;\r\n")


def records_of(text):
    """The list's records as this script reads the fixed columns."""
    def year(field):
        return int(field) if field.strip() else None
    return [{"month": int(line[0:2]), "day": int(line[3:5]), "country": line[6:9],
             "day_off": line[10] == "1", "introduced": year(line[12:16]),
             "withdrawn": year(line[17:21]), "name": line[22:].strip()}
            for line in text.split("\r\n")[1:] if line]


def run(cli, *args):
    result = subprocess.run([cli, *map(str, args)], capture_output=True)
    if result.returncode != 0:
        raise AssertionError(f"{args[0]} exit {result.returncode}: "
                             + result.stderr.decode("utf-8", "replace"))
    return result.stdout


def from_csv(text, delimiter):
    rows = list(csv.DictReader(io.StringIO(text, newline=""), delimiter=delimiter))
    def year(field):
        return int(field) if field else None
    return [{"month": int(r["month"]), "day": int(r["day"]), "country": r["country"],
             "day_off": {"1": True, "0": False}[r["day_off"]],
             "introduced": year(r["introduced"]), "withdrawn": year(r["withdrawn"]),
             "name": r["name"]} for r in rows]


def exports_parse_to_the_records(cli, data, expected):
    failures = []
    plain = run(cli, "export", "-f", data, "--all", "--format", "csv")
    if from_csv(plain.decode("utf-8"), ",") != expected:
        failures.append("CSV parsed by python3 csv differs:\n" + plain.decode("utf-8"))
    sheet = run(cli, "export", "-f", data, "--all", "--format", "csv", "--delimiter", ";", "--bom")
    if not sheet.startswith(b"\xef\xbb\xbf"):
        failures.append("the spreadsheet CSV has no byte-order mark")
    if from_csv(sheet.decode("utf-8-sig"), ";") != expected:
        failures.append("semicolon CSV parsed by python3 csv differs:\n" + sheet.decode("utf-8"))
    exported = json.loads(run(cli, "export", "-f", data, "--all", "--format", "json"))
    if exported != expected:
        failures.append(f"JSON parsed by python3 json differs: {exported}")
    return failures


def python_tables_import_unchanged(cli, work, records, original):
    failures = []
    columns = ["name", "month", "day", "country", "day_off", "introduced", "withdrawn"]
    sheet = io.StringIO(newline="")
    writer = csv.writer(sheet, delimiter=";", lineterminator="\r\n")
    writer.writerow(columns)
    for r in records:
        writer.writerow([r["name"], r["month"], r["day"], r["country"], int(r["day_off"]),
                         r["introduced"] or "", r["withdrawn"] or ""])
    tables = {"sheet.csv": sheet.getvalue().encode("utf-8-sig"),
              "escaped.json": json.dumps(records, ensure_ascii=True).encode("ascii")}
    for name, content in tables.items():
        source = work / name
        source.write_bytes(content)
        target = work / f"{name}.txt"
        target.unlink(missing_ok=True)
        report = run(cli, "import", "-f", target, source).decode("utf-8")
        if target.read_bytes() != original:
            failures.append(f"{name} imported into an empty list differs:\n{report}"
                            + target.read_bytes().decode("cp1251"))
    return failures


def main(cli, work):
    work = pathlib.Path(work)
    work.mkdir(parents=True, exist_ok=True)
    data = work / "Tavorin.txt"
    data.write_bytes(LIST.encode("cp1251"))
    records = records_of(LIST)
    failures = exports_parse_to_the_records(cli, data, records)
    failures += python_tables_import_unchanged(cli, work, records, data.read_bytes())
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(records)} records through python3 csv and json, both ways")


if __name__ == "__main__":
    main(*sys.argv[1:3])
