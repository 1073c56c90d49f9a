#!/usr/bin/python3
"""Our Easter of both churches for every year 1583-4099 against an independent
implementation: python3-dateutil's easter() with its Western and Orthodox
methods (the Orthodox one gives the Gregorian date, as ours does).

    easter_by_dateutil.py EASTER_DATES_PROGRAM
"""
import subprocess
import sys

from dateutil.easter import EASTER_ORTHODOX, EASTER_WESTERN, easter


def main():
    printed = subprocess.run([sys.argv[1]], capture_output=True, check=True, text=True).stdout
    failures = []
    years = 0
    for line in printed.splitlines():
        year, western, orthodox = line.split()
        year = int(year)
        years += 1
        for method, ours in ((EASTER_WESTERN, western), (EASTER_ORTHODOX, orthodox)):
            theirs = easter(year, method).isoformat()
            if ours != theirs:
                failures.append(f"{year} method {method}: ours {ours}, dateutil {theirs}")
    for failure in failures[:20]:
        print("FAIL:", failure)
    if failures or years != 4099 - 1583 + 1:
        print(f"{len(failures)} disagreements over {years} years")
        return 1
    print(f"ok: {years} years, both churches")
    return 0


if __name__ == "__main__":
    sys.exit(main())
