#!/usr/bin/env python3
"""Makes the southern example site from the demo: the demo's climate moved by half a year,
so that the weather of a northern January falls in a southern July, with the demo's
parameter file and chronology. Day k of the northern year Y becomes day k of the southern
growth year Y (from 1 July of Y); the 366th day of a northern leap year, which the growth
year has no room for, is left out, and a growth year of 366 days misses its last day. Run at latitude -56 with growth years that start in
July, it mirrors the demo run at 56 degrees north.

    python3 examples/southern/make_southern.py
"""
import datetime
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
DEMO = HERE.parent / "demo"


def main():
    rows = []
    for path in sorted((DEMO / "climate").glob("demo*.cli")):
        for line in path.read_text().splitlines():
            fields = line.split()
            if len(fields) < 5:
                continue
            day, month, year, prec, temp = (int(f) for f in fields[:5])
            k = (datetime.date(year, month, day) - datetime.date(year, 1, 1)).days
            date = datetime.date(year, 7, 1) + datetime.timedelta(days=k)
            if date >= datetime.date(year + 1, 7, 1):
                continue
            # Tenths as the per-year files hold them, written as decimals.
            rows.append((date, temp, prec))
    rows.sort()
    with open(HERE / "southern.csv", "w", newline="") as out:
        out.write("date,tavg,prcp\n")
        for date, temp, prec in rows:
            t = "" if temp == -9999 else f"{temp / 10:.1f}"
            p = "" if prec == -9999 else f"{prec / 10:.1f}"
            out.write(f"{date.isoformat()},{t},{p}\n")
    (HERE / "southern.par").write_bytes((DEMO / "demo.par").read_bytes())
    (HERE / "southern.crn").write_bytes((DEMO / "demo.crn").read_bytes())


if __name__ == "__main__":
    main()
