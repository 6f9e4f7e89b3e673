#!/usr/bin/env python3
"""Writes the three example sites of the cluster recipe from the demo site.

Each site takes 20 years of the demo's daily climate (a different window each, the middle
one across the demo's missing year 1983), the demo's parameter file with the site named in
its title line, and a chronology derived from the demo's: its ring index scaled, shifted
and given noise of its own, so the three sites fit to different optima. The latitudes
(48.2, 56.0 and 63.5 N) change the day length the model sees. Everything is
deterministic: run it again and the files come out byte for byte the same.

Twenty years give ten calibration years by default, so a fit of these sites frees a few
parameters only (see sites.csv and docs/command-line.md): a full fit needs two more
calibration years than free parameters.

Usage: make_sites.py   (reads ../../demo, writes the site folders beside this script)
"""

import random
from pathlib import Path

HERE = Path(__file__).resolve().parent
DEMO = HERE.parent.parent / "demo"

# name: latitude, climate years, (scale, shift, noise sd, seed) of the chronology
SITES = {
    "south": (48.2, range(1961, 1981), (1.3, 0.05, 0.06, 482)),
    "middle": (56.0, range(1974, 1995), (0.9, -0.10, 0.10, 560)),
    "north": (63.5, range(1986, 2006), (0.7, 0.15, 0.04, 635)),
}
MARGIN = 3  # chronology years beyond the climate on either side, as real series have


def read_chronology():
    values = {}
    for line in (DEMO / "demo.crn").read_text(encoding="ascii").splitlines():
        year, value, _count = line.split()
        values[int(year)] = float(value)
    return values


def write_site(name, latitude, years, chronology_shape, demo_chronology):
    folder = HERE / name
    climate = folder / "climate"
    climate.mkdir(parents=True, exist_ok=True)
    for year in years:
        source = DEMO / "climate" / f"demo{year}.cli"
        if source.exists():  # 1983 has no climate: the run skips that year
            (climate / f"{name}{year}.cli").write_bytes(source.read_bytes())

    scale, shift, noise_sd, seed = chronology_shape
    noise = random.Random(seed)
    rows = []
    for year in range(years[0] - MARGIN, years[-1] + MARGIN + 1):
        value = 1.0 + (demo_chronology[year] - 1.0) * scale + shift + noise.gauss(0.0, noise_sd)
        rows.append(f"{year:6d}{max(0.1, value):9.3f}{25:6d}")
    (folder / f"{name}.crn").write_bytes(("\r\n".join(rows) + "\r\n").encode("ascii"))

    lines = (DEMO / "demo.par").read_bytes().decode("latin-1").split("\r\n")
    lines[2] = f"Example site {name}, demo climate {years[0]}-{years[-1]}, {latitude} N"
    (folder / f"{name}.par").write_bytes("\r\n".join(lines).encode("latin-1"))


def main():
    demo_chronology = read_chronology()
    for name, (latitude, years, shape) in SITES.items():
        write_site(name, latitude, years, shape, demo_chronology)


if __name__ == "__main__":
    main()
