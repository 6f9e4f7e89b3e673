#!/usr/bin/env python3
"""Writes the Lignara demo site: a parameter file, daily climate files and a chronology.

The climate is synthetic but shaped like a temperate conifer site at 56 degrees north:
a seasonal temperature cycle with day-to-day persistence and year-to-year anomalies, and
rain that comes in spells. The chronology is built from the same weather (early-summer
warmth and moisture, plus noise), so the model has something real to find. Everything is
deterministic: run it again and the files come out byte for byte the same.

Usage: generate_demo.py [output folder]   (default: the folder of this script)
"""

import math
import random
import sys
from pathlib import Path

FIRST_YEAR = 1961
LAST_YEAR = 2005
MISSING_YEAR = 1983            # no climate file: the run skips it
CHRONOLOGY_YEARS = (1948, 2012)  # the chronology covers more than the climate
SITE = "demo"


def days_in_year(year):
    return 366 if (year % 4 == 0 and year % 100 != 0) or year % 400 == 0 else 365


def month_day(year, day_of_year):
    lengths = [31, 29 if days_in_year(year) == 366 else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    month = 1
    for length in lengths:
        if day_of_year <= length:
            return day_of_year, month
        day_of_year -= length
        month += 1
    raise ValueError("day out of range")


def simulate_year(rng, year, anomaly_state):
    """Daily temperature (deg C) and precipitation (mm) of one year."""
    n = days_in_year(year)
    year_anomaly = rng.gauss(0.0, 1.0)
    summer_anomaly = rng.gauss(0.0, 1.2)
    wetness = rng.uniform(0.75, 1.3)
    temps, precs = [], []
    anomaly = anomaly_state
    wet = False
    for d in range(1, n + 1):
        season = math.sin(2.0 * math.pi * (d - 112) / n)
        mean = 4.5 + 13.5 * season + year_anomaly
        if 120 <= d <= 240:
            mean += summer_anomaly
        anomaly = 0.75 * anomaly + rng.gauss(0.0, 2.2)
        temps.append(mean + anomaly)
        p_wet = (0.62 if wet else 0.30) * wetness
        wet = rng.random() < min(p_wet, 0.95)
        if wet:
            summer = 1.0 + 0.8 * max(season, 0.0)
            precs.append(rng.expovariate(1.0 / (3.2 * summer)))
        else:
            precs.append(0.0)
    return temps, precs, anomaly


def write_climate(folder, year, temps, precs, gaps):
    lines = []
    for d, (t, p) in enumerate(zip(temps, precs), start=1):
        day, month = month_day(year, d)
        t_text = "-9999" if (d, "t") in gaps else str(round(t * 10))
        p_text = "-9999" if (d, "p") in gaps else str(round(p * 10))
        lines.append(f"{day:3d}{month:3d}{year:5d}{p_text:>7}{t_text:>7}")
    (folder / f"{SITE}{year}.cli").write_bytes(("\r\n".join(lines) + "\r\n").encode("ascii"))


def proxy_growth(temps, precs):
    """A tree-ring-like yearly value: early-summer warmth and moisture both help."""
    june_july = temps[151:212]
    warmth = sum(june_july) / len(june_july)
    may_july_rain = sum(precs[120:212])
    return 0.08 * (warmth - 15.0) + 0.0025 * (may_july_rain - 220.0)


P_VALUES = {
    1: 5.0, 2: 11.0, 3: 20.0, 4: 27.0, 5: 0.8, 6: 0.0, 7: 50.0, 8: 5.0, 9: 0.005,
    10: 0.3, 11: 20.0, 12: 0.05, 13: 500.0, 14: 0.3, 15: 0.15, 16: 0.7, 17: 0.05,
    18: 0.2, 19: 0.5, 20: 0.8, 21: 0.004, 22: 90.0, 23: 0.0, 24: 1.0, 25: 0.0,
    26: 1.0, 27: 0.0, 28: 1.0, 29: 0.0, 30: 0.0, 31: 1.0,
}
P_LABELS = {
    1: "T1   - Minimum temperature for tree growth",
    2: "T2   - Lower end of range of optimal temperatures ",
    3: "T3   - Upper end of range of optimal temperatures",
    4: "T4   - Maximum temperature for tree growth",
    5: "W4   - Maximum soil moisture for tree growth",
    6: "     - Coefficient of temperature modulation T+b6",
    7: "Tm   - Sum of temperature for start soil melting",
    8: "sm1  - First coefficient of soil melting",
    9: "sm2  - Second coefficient of soil melting",
    10: "Wo   - Initial soil moisture",
    11: "Pmax - Maximum daily precipitation for saturated s",
    12: "Wmin - Minimum soil moisture (wilting point)",
    13: "lr   - Root depth",
    14: "C2   - First coefficient for calculation of transp",
    15: "C3   - Second coefficient for calculation of trans",
    16: "C1   - Fraction of precip. penetrating soil (not c",
    17: "W1   - Minimum soil moisture for tree growth, rela",
    18: "W2   - Lower end of range of optimal soil moisture",
    19: "W3   - Upper end of range of optimal soil moisture",
    20: "W4   - Growth is stoped at this soil moisture",
    21: "Cd   - Coefficient for water drainage from soil (r",
    22: "Tg   - Sum of temperature to start growth",
    23: "Sno  - Initial snowpack",
    24: "     - Rate of snow melting",
    25: "     - Minimum temperature snow melting",
    26: "     - Temperature correction on elevation",
    27: "     - This parameter is changed by program",
    28: "     - Coefficient of precipitation modification",
    29: "     - This parameter is changed by program",
    30: "     - Delta for parameter",
    31: "\t     - Coefficient of solar modification",
}
CHANGED = "\t - This parameter is changed by program"
K_VALUES = {1: 0, 4: 1, 8: 30, 9: 10, 10: 11, 13: 5, 15: 10, 19: 100, 20: 5}
K_LABELS = {
    1: " \t - Soil melting  (1), no (0)", 2: CHANGED,
    3: "\t - Estimation with pause for each 5 years if 1, w",
    4: "\t - Snow melting (1), no (0)", 5: CHANGED, 6: CHANGED, 7: CHANGED,
    8: "\t - Maximum duration (days) of latewood formation",
    9: "\t - Period of sum temp. to start growth",
    10: "\t - Period of sum temp. to start soil melting", 11: CHANGED, 12: CHANGED,
    13: "\t - Options CSCALC 0-4, no calculation (5)", 14: CHANGED,
    15: "\t - Period of cell enlargement after last division", 16: CHANGED, 17: CHANGED,
    18: "\t - Number of parameter which is changed", 19: "\t - Nnumber of itterations",
    20: "\t - Skale win 5",
}
KC_VALUES = [0.5, 1.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.3, 0.0, 0.0]
PC_VALUES = [0.04, 0.5, 0.1, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0,
             0.0, 0.0, 0.0, 0.0, 0.0, 0.3, 0.0, 0.0, 0.0, 0.0]
PS_VALUES = [1.0, 0.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]
KS_VALUES = [1, 0, 7, 0, 0, 0, 0, 0, 0, 0]


def write_parameters(path):
    lines = ["File of parameters", "", "Demo site, synthetic climate, 56 N (Lignara demo)",
             "PARAMETERS   FORMAT"]
    for i in range(1, 32):
        lines.append(f"{P_VALUES[i]:8.4f}{i:4d} {P_LABELS[i]}")
    lines.append("INTEGER ARRAY K(20)")
    for i in range(1, 21):
        lines.append(f"{K_VALUES.get(i, 0):6d}{i:4d} {K_LABELS[i]}")
    lines.append("")
    for i, v in enumerate(KC_VALUES, start=1):
        lines.append(f"{v:2.2f} KC({i}) - cell model coefficient, carried unchanged")
    lines.append("")
    for i, v in enumerate(PC_VALUES, start=1):
        label = "Vcr - Critical growth rate" if i == 1 else f"PC({i}) - carried unchanged"
        lines.append(f"{v:2.2f} {label}")
    lines.append("Real array ps(10)")
    for i, v in enumerate(PS_VALUES, start=1):
        lines.append(f"{v:2.2f}\tPS({i}) - carried unchanged")
    lines.append("integer arrey ks(10)")
    for i, v in enumerate(KS_VALUES, start=1):
        lines.append(f"{v:2d}\tKS({i}) - carried unchanged")
    assert len(lines) == 110
    path.write_bytes(("\r\n".join(lines) + "\r\n").encode("latin-1"))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    climate = out / "climate"
    climate.mkdir(parents=True, exist_ok=True)
    rng = random.Random(19610101)
    # Missing readings: (year, day, field) written as -9999.
    gaps = {1967: {(45, "t"), (46, "t"), (200, "p")}, 1988: {(180, "t"), (181, "p")},
            2001: {(1, "t"), (300, "p")}}
    state = 0.0
    growth = {}
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        temps, precs, state = simulate_year(rng, year, state)
        growth[year] = proxy_growth(temps, precs)
        if year != MISSING_YEAR:
            write_climate(climate, year, temps, precs, gaps.get(year, set()))
    noise = random.Random(7)
    rows = []
    for year in range(CHRONOLOGY_YEARS[0], CHRONOLOGY_YEARS[1] + 1):
        signal = growth.get(year, noise.gauss(0.0, 0.15))
        value = max(0.2, 1.0 + signal + noise.gauss(0.0, 0.08))
        rows.append(f"{year:6d}{value:9.3f}{20 + (year - CHRONOLOGY_YEARS[0]) // 3:6d}")
    (out / f"{SITE}.crn").write_bytes(("\r\n".join(rows) + "\r\n").encode("ascii"))
    write_parameters(out / f"{SITE}.par")


if __name__ == "__main__":
    main()
