#!/usr/bin/env python3
"""Collects the --json results of lignara-fit into one CSV table, one row per site.

    python3 collect.py --sites sites.csv --output fits.csv results
    python3 collect.py results/*.json > fits.csv

Each argument is a result file or a folder of them (every *.json in it). The site is the
file's name without its extension. With --sites, the table has a row for every site of
that list (the name of its site_folder), in its order, and then any other result given.

A site without a usable result still gets its row, with the reason in the `error` column
and the figures empty: its result is missing (the fit never ran or was killed), empty,
not JSON, or the {"site", "error", "exit_status"} that fit_sites.slurm writes when
lignara-fit fails. The table is written all the same; each such site is also named on the
error stream.

Columns: site and error; the run's figures (with the number of ensemble members when the
fit ran an ensemble); each period's years and statistics (r with
its p and the effective number of years, synchronicity, GLK with its p, RMSE of the index
and of the calibrated estimate; RE, CE and the sign test for the verification); the
climate baseline's predictor and its r, p, RE and CE; the warning codes joined by ";" and
the warning messages; then every fitted parameter in slider order (empty where a site did
not fit it). A figure the fit reports as null (no test possible) is empty. Python 3
standard library only, so it runs on any cluster node.
"""

import argparse
import csv
import json
import re
import sys
from pathlib import Path

RUN_COLUMNS = ["evaluations", "seconds", "seed", "threads", "objective", "parameter_file",
               "ensemble"]
PERIODS = ["calibration", "verification", "all"]
PERIOD_COLUMNS = ["first", "last", "n", "r", "p", "n_effective", "synchronicity", "glk",
                  "glk_p", "rmse", "rmse_estimate"]
VERIFICATION_COLUMNS = ["re", "ce", "sign_p", "sign_agreements", "sign_years"]
BASELINE_COLUMNS = [("calibration", "r"), ("verification", "r"), ("verification", "p"),
                    ("verification", "re"), ("verification", "ce"), ("all", "r")]


def parameter_order(name):
    """P1_TB, P2_TB, ..., P31_TB, then PC1_TB, then K9_TB: the order of the sliders."""
    match = re.fullmatch(r"(P|PC|K)(\d+)_TB", name)
    if not match:
        return (3, 0, name)
    return ({"P": 0, "PC": 1, "K": 2}[match.group(1)], int(match.group(2)), name)


def period_columns(period):
    return PERIOD_COLUMNS + (VERIFICATION_COLUMNS if period == "verification" else [])


def header(parameters):
    columns = ["site", "error"] + RUN_COLUMNS
    for period in PERIODS:
        columns += [f"{period}_{c}" for c in period_columns(period)]
    columns += ["baseline_predictor"] + [f"baseline_{p}_{c}" for p, c in BASELINE_COLUMNS]
    return columns + ["warnings", "warning"] + parameters


def cell(value):
    """A JSON value as a table cell: null is empty, a nested value its compact JSON."""
    if value is None:
        return ""
    if isinstance(value, (dict, list)):
        return json.dumps(value, separators=(",", ":"), sort_keys=True)
    return value


def section(result, key):
    value = result.get(key)
    return value if isinstance(value, dict) else {}


def ensemble_size(ensemble):
    """The number of members of --ensemble's report; its intervals stay in the JSON."""
    if isinstance(ensemble, dict):
        if "members_count" in ensemble:
            return cell(ensemble["members_count"])
        if isinstance(ensemble.get("members"), list):
            return len(ensemble["members"])
        return ""
    return cell(ensemble)


def row(site, result, parameters):
    values = {"site": site}
    for c in RUN_COLUMNS:
        values[c] = cell(result.get(c))
    values["ensemble"] = ensemble_size(result.get("ensemble"))
    for period in PERIODS:
        stats = section(result, period)
        for c in period_columns(period):
            values[f"{period}_{c}"] = cell(stats.get(c))
    baseline = section(result, "baseline")
    values["baseline_predictor"] = cell(baseline.get("predictor"))
    for period, c in BASELINE_COLUMNS:
        values[f"baseline_{period}_{c}"] = cell(section(baseline, period).get(c))
    warnings = result.get("warnings")
    if isinstance(warnings, list):
        values["warnings"] = ";".join(str(w.get("code", "")) for w in warnings
                                      if isinstance(w, dict))
    values["warning"] = cell(result.get("warning"))
    fitted = section(result, "parameters")
    for name in parameters:
        values[name] = cell(fitted.get(name))
    return values


def read_result(path):
    """(result, None) for a fit's result, or (None, why there is none)."""
    try:
        text = path.read_text(encoding="utf-8", errors="replace")
    except FileNotFoundError:
        return None, f"no result: {path} does not exist"
    except OSError as error:
        return None, f"no result: {path} cannot be read ({error.strerror})"
    if not text.strip():
        return None, f"no result: {path} is empty"
    try:
        result = json.loads(text)
    except json.JSONDecodeError as error:
        # The place, not the decoder's wording, which changes between Python versions.
        return None, (f"not a lignara-fit result: {path} is not JSON "
                      f"(line {error.lineno}, column {error.colno})")
    if not isinstance(result, dict):
        return None, f"not a lignara-fit result: {path} holds no JSON object"
    if "error" in result:
        status = result.get("exit_status")
        prefix = f"lignara-fit failed (exit status {status})" if status is not None \
            else "lignara-fit failed"
        return None, f"{prefix}: {result['error']}"
    return result, None


def result_files(arguments):
    files = []
    for path in arguments:
        files += sorted(path.glob("*.json")) if path.is_dir() else [path]
    return files


def site_names(sites_csv):
    with open(sites_csv, newline="", encoding="utf-8") as f:
        return [Path(line["site_folder"].strip()).name for line in csv.DictReader(f)
                if line.get("site_folder", "").strip()]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", nargs="*", type=Path,
                        help="lignara-fit --json outputs, or folders of them")
    parser.add_argument("--sites", type=Path,
                        help="the sites CSV: a row for each of its sites, result or not")
    parser.add_argument("--output", type=Path, help="CSV file to write (default: stdout)")
    args = parser.parse_args(argv)
    if not args.results and not args.sites:
        parser.error("give result files, folders of them, or --sites")

    files = result_files(args.results)
    order = []  # (site, path or None)
    if args.sites:
        try:
            listed = site_names(args.sites)
        except (OSError, KeyError, ValueError) as error:
            print(f"{args.sites}: not a sites list ({error})", file=sys.stderr)
            return 1
        by_site = {}
        for path in files:
            by_site.setdefault(path.stem, path)
        order = [(site, by_site.get(site)) for site in listed]
        order += [(p.stem, p) for p in files if p.stem not in set(listed)]
    else:
        order = [(p.stem, p) for p in files]

    rows = []
    for site, path in order:
        if path is None:
            result, error = None, f"no result: no {site}.json among the results"
        else:
            result, error = read_result(path)
        if error:
            print(f"{site}: {error}", file=sys.stderr)
        rows.append((site, result or {}, error or ""))
    parameters = sorted({n for _, r, _ in rows for n in section(r, "parameters")},
                        key=parameter_order)

    out = open(args.output, "w", newline="", encoding="utf-8") if args.output else sys.stdout
    try:
        # repr() of a float is the shortest text that reads back to the same number, so the
        # table holds exactly what lignara-fit reported.
        writer = csv.DictWriter(out, fieldnames=header(parameters), lineterminator="\n")
        writer.writeheader()
        for site, result, error in rows:
            values = row(site, result, parameters)
            values["error"] = error
            writer.writerow(values)
    finally:
        if out is not sys.stdout:
            out.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
