#!/bin/bash
# Fits one site per array task with lignara-fit, then (as a job that waits for all of
# them) collects every result into one CSV table.
#
# sites.csv has a header line, then one site per line:
#   site_folder,climate,chronology,latitude,end_year
# with paths relative to the folder of sites.csv. The site folder holds the parameter file
# <folder name>.par; the fit writes <folder name> fitted.par beside it (and the usual two
# tables in "<folder name> fitted result/"), its JSON result to results/<folder name>.json
# and its progress to logs/.
#
# Submit from the folder of sites.csv, one task per site (here 2 sites, tasks 1..2):
#   mkdir -p logs results
#   jobid=$(sbatch --parsable --array=1-2 fit_sites.slurm sites.csv)
#   sbatch --dependency=afterany:${jobid} --wrap "python3 collect.py results/*.json --output fits.csv"
#
# LIGNARA_FIT names the program if it is not on PATH; FIT_OPTIONS adds options to every
# fit (e.g. "--evaluations 20000 --calibrate 1961-1990").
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

# Line task + 1: the first line is the header.
line=$(sed -n "$((task + 1))p" "$list")
if [[ -z "$line" ]]; then
  echo "task $task: $list has no site $task" >&2
  exit 1
fi
IFS=, read -r folder climate chronology latitude end_year <<<"$line"
name=$(basename "$folder")

mkdir -p results
# One thread per CPU Slurm gave the task; the seed is the task's, so a rerun repeats it.
# shellcheck disable=SC2086  # FIT_OPTIONS is a list of options
"$program" --par "$folder/$name.par" --climate "$climate" --chronology "$chronology" \
  --latitude "$latitude" --end-year "$end_year" \
  --threads "${SLURM_CPUS_PER_TASK:-2}" --seed "$task" \
  --out "$folder/$name fitted.par" --json ${FIT_OPTIONS:-} \
  >"results/$name.json.part"
mv "results/$name.json.part" "results/$name.json"
