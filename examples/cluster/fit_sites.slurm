#!/bin/bash
# Fits one site per array task with lignara-fit; collect.py, run as a job that waits for
# all of them, gathers every result into one CSV table.
#
# sites.csv has a header line, then one site per line:
#   site_folder,climate,chronology,latitude,end_year,ensemble
# with paths relative to the folder the job is submitted from (the folder of sites.csv),
# and no commas inside a field. The site folder holds the parameter file
# <folder name>.par; the fit writes "<folder name> fitted.par" beside it (and the usual two
# tables in "<folder name> fitted result/"), its JSON result to results/<folder name>.json
# and its progress and messages to logs/<folder name>-<task>.err (copied into the task's
# Slurm log when the fit ends). ensemble may be left empty (one fit); a number N asks for an
# ensemble of N fits (--ensemble N).
#
# Submit from the folder of sites.csv, one task per site (tasks 1..N for N sites):
#   mkdir -p logs results
#   n=$(tail -n +2 sites.csv | grep -c .)   # the sites: lines after the header
#   jobid=$(sbatch --parsable --array="1-$n" fit_sites.slurm sites.csv)
#   sbatch --dependency=afterany:$jobid --output=logs/collect-%j.log \
#     --wrap "python3 collect.py --sites sites.csv --output fits.csv results"
#
# LIGNARA_FIT names the program if it is not on PATH; FIT_OPTIONS adds options to every
# fit (e.g. "--evaluations 20000 --calibrate 1961-1990"). Options given to sbatch override
# the #SBATCH lines below (e.g. --cpus-per-task=1 for one thread per fit).
#
# A fit that fails still leaves results/<folder name>.json: {"site", "error",
# "exit_status"} with the end of its error output, so the table shows the site and why.
#
#SBATCH --job-name=lignara-fit
#SBATCH --cpus-per-task=2
#SBATCH --mem=500M
#SBATCH --time=00:10:00
#SBATCH --output=logs/%x-%A_%a.log

set -euo pipefail

list=${1:?usage: sbatch --array=1-N fit_sites.slurm sites.csv}
task=${SLURM_ARRAY_TASK_ID:?run as a Slurm array job (--array=1-N)}
program=${LIGNARA_FIT:-lignara-fit}

# Line task + 1: the first line is the header. A list saved on Windows ends its lines
# with a carriage return, which would otherwise end up in the last field.
line=$(sed -n "$((task + 1))p" "$list" | tr -d '\r')
if [[ -z "$line" ]]; then
  echo "task $task: $list has no site $task" >&2
  exit 1
fi
IFS=, read -r folder climate chronology latitude end_year ensemble <<<"$line"
name=$(basename "$folder")

# A JSON string: backslashes and quotes escaped, line breaks and tabs as \n and \t, any
# other control character dropped.
json_string() {
  local s=$1
  s=${s//\\/\\\\}
  s=${s//\"/\\\"}
  s=${s//$'\n'/\\n}
  s=${s//$'\t'/\\t}
  printf '"%s"' "$(printf '%s' "$s" | tr -d '\000-\037\177')"
}

options=()
if [[ -n "${ensemble:-}" ]]; then
  options+=(--ensemble "$ensemble")
fi

mkdir -p results logs
errors="logs/$name-$task.err"
# One thread per CPU Slurm gave the task; the seed is the task's, so a rerun repeats it.
# shellcheck disable=SC2086  # FIT_OPTIONS is a list of options
if "$program" --par "$folder/$name.par" --climate "$climate" --chronology "$chronology" \
  --latitude "$latitude" --end-year "$end_year" \
  --threads "${SLURM_CPUS_PER_TASK:-2}" --seed "$task" \
  --out "$folder/$name fitted.par" --json "${options[@]}" ${FIT_OPTIONS:-} \
  >"results/$name.json.part" 2>"$errors"; then
  status=0
else
  status=$?
fi
cat "$errors" >&2  # the progress and messages, into the task's log as well

if [[ $status -eq 0 ]]; then
  mv "results/$name.json.part" "results/$name.json"
else
  # The message that says why is at the end; progress lines come before it.
  message=$(tail -n 5 "$errors")
  printf '{"site": %s, "error": %s, "exit_status": %d}\n' "$(json_string "$name")" \
    "$(json_string "${message:-lignara-fit exited with status $status and no message}")" \
    "$status" >"results/$name.json"
  rm -f "results/$name.json.part"
  exit "$status"
fi
