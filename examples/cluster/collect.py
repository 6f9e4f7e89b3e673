#!/usr/bin/env python3
"""Collects the --json results of lignara-fit into one CSV table, one row per site.

    python3 collect.py results/*.json > fits.csv
    python3 collect.py --output fits.csv results/*.json

The site is the JSON file's name without its extension. Columns: the run's figures, then
each period's first and last year, r, synchronicity and RMSE (RE and CE for the
verification), the warning, then every fitted parameter in slider order (empty where a
site did not fit it). Python 3 standard library only, so it runs on any cluster node.
"""

import argparse
import csv
import json
import re
import sys
from pathlib import Path

RUN_COLUMNS = ["evaluations", "seconds", "seed", "threads", "objective", "parameter_file"]
PERIOD_COLUMNS = ["first", "last", "r", "synchronicity", "rmse"]
PERIODS = ["calibration", "verification", "all"]


def parameter_order(name):
    """P1_TB, P2_TB, ..., P31_TB, then PC1_TB, then K9_TB: the order of the sliders."""
    match = re.fullmatch(r"(P|PC|K)(\d+)_TB", name)
    if not match:
        return (3, 0, name)
    return ({"P": 0, "PC": 1, "K": 2}[match.group(1)], int(match.group(2)), name)


def header(parameters):
    columns = ["site"] + RUN_COLUMNS
    for period in PERIODS:
        columns += [f"{period}_{c}" for c in PERIOD_COLUMNS]
        if period == "verification":
            columns += ["verification_re", "verification_ce"]
    return columns + ["warning"] + parameters


def row(site, result, parameters):
    values = {"site": site, "warning": result.get("warning", "")}
    for c in RUN_COLUMNS:
        values[c] = result.get(c, "")
    for period in PERIODS:
        stats = result.get(period, {})
        for c in PERIOD_COLUMNS + (["re", "ce"] if period == "verification" else []):
            values[f"{period}_{c}"] = stats.get(c, "")
    fitted = result.get("parameters", {})
    for name in parameters:
        values[name] = fitted.get(name, "")
    return values


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", nargs="+", type=Path, help="lignara-fit --json outputs")
    parser.add_argument("--output", type=Path, help="CSV file to write (default: stdout)")
    args = parser.parse_args(argv)

    results = []
    for path in args.results:
        try:
            results.append((path.stem, json.loads(path.read_text(encoding="utf-8"))))
        except (OSError, ValueError) as error:
            print(f"{path}: not a lignara-fit result ({error})", file=sys.stderr)
            return 1
    parameters = sorted({n for _, r in results for n in r.get("parameters", {})},
                        key=parameter_order)

    out = open(args.output, "w", newline="", encoding="utf-8") if args.output else sys.stdout
    try:
        # repr() of a float is the shortest text that reads back to the same number, so the
        # table holds exactly what lignara-fit reported.
        writer = csv.DictWriter(out, fieldnames=header(parameters), lineterminator="\n")
        writer.writeheader()
        for site, result in results:
            writer.writerow(row(site, result, parameters))
    finally:
        if out is not sys.stdout:
            out.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
