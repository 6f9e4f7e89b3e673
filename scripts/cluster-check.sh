#!/usr/bin/env bash
# Proves the many-sites recipe of examples/cluster against a real Slurm on this machine:
# starts munged, slurmctld and slurmd for one node (configuration, key, state and logs in a
# temporary folder, ports that are free), submits the fit array and the collecting job as
# docs/command-line.md tells a user, waits for both and checks the table: one row per
# example site, no errors, finite statistics. Stops what it started and removes its folder
# on the way out, also on failure, when it prints the daemons' logs.
#
#   scripts/cluster-check.sh [path/to/lignara-fit]
#
# Without a path it builds lignara-fit in build/ (as scripts/test.sh leaves it). Installs
# Debian's slurm-wlm and munge when they are missing. CLUSTER_CHECK_TIMEOUT (seconds,
# default 600) bounds the wait for the jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
timeout=${CLUSTER_CHECK_TIMEOUT:-600}

say() { echo "cluster-check: $*"; }

# The fit options docs/command-line.md gives for the example sites: a small budget, and
# few enough free parameters for their ten calibration years.
export FIT_OPTIONS="--evaluations 2000 --free P1_TB,P2_TB,P3_TB"

# --- Packages -------------------------------------------------------------------------
missing=()
for p in slurm-wlm munge; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ "$(id -u)" -ne 0 ]; then
  # slurmd starts every job as its user, which takes root.
  echo "cluster-check: slurmd must run as root" >&2
  exit 1
fi

# --- lignara-fit ----------------------------------------------------------------------
if [ $# -ge 1 ]; then
  fit=$(realpath "$1")
else
  if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLIGNARA_WERROR=ON
  fi
  say "building lignara-fit in build/"
  if ! output=$(cmake --build build --target lignara-fit 2>&1); then
    echo "$output" >&2
    exit 1
  fi
  fit=$root/build/src/cli/lignara-fit
fi
if [ ! -x "$fit" ]; then
  echo "cluster-check: no lignara-fit at $fit" >&2
  exit 1
fi
export LIGNARA_FIT=$fit

# --- Cleanup, also on failure ---------------------------------------------------------
# munged wants every folder above its socket searchable by all, hence 755.
tmp=$(mktemp -d /tmp/lignara-cluster-check.XXXXXX)
chmod 755 "$tmp"
daemons=()   # "name pid", in the order started
jobs=()

stop_daemon() {
  local name=$1 pid=$2
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    sleep 0.2
  done
  say "$name ($pid) did not stop within 10 s; killing it"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  local status=$?
  set +e
  cd /
  if [ $status -ne 0 ]; then
    say "FAILED; the logs follow"
    for f in "$tmp"/log/* "$tmp"/work/logs/*; do
      [ -f "$f" ] || continue
      echo "----- ${f#"$tmp"/} -----"
      tail -n 60 "$f"
    done
  fi
  # Jobs still queued or running go first, so no job step outlives its slurmd.
  if [ ${#jobs[@]} -gt 0 ] && [ -n "${SLURM_CONF:-}" ]; then
    scancel "${jobs[@]}" 2>/dev/null
    for _ in $(seq 50); do
      [ -z "$(squeue -h -j "$(IFS=,; echo "${jobs[*]}")" 2>/dev/null)" ] && break
      sleep 0.2
    done
  fi
  local i
  for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
    # shellcheck disable=SC2086  # "name pid"
    stop_daemon ${daemons[i]}
  done
  rm -rf "$tmp"
  if [ $status -eq 0 ]; then say "passed"; else say "failed"; fi
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    if [ $SECONDS -ge $deadline ]; then return 1; fi
    sleep 0.5
  done
}

alive() {
  local name=$1 pid=$2
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "cluster-check: $name stopped right after it started" >&2
    exit 1
  fi
}

mkdir -p "$tmp/log" "$tmp/munge" "$tmp/run" "$tmp/state" "$tmp/spool"
chmod 700 "$tmp/munge"
chmod 755 "$tmp/run"

# --- munged ---------------------------------------------------------------------------
# A key of its own: the machine's /etc/munge/munge.key, if any, stays untouched.
head -c 1024 /dev/urandom >"$tmp/munge/munge.key"
chmod 400 "$tmp/munge/munge.key"
socket=$tmp/run/munge.socket
munged --foreground --key-file="$tmp/munge/munge.key" --socket="$socket" \
  --pid-file="$tmp/munge/munged.pid" --seed-file="$tmp/munge/munged.seed" \
  --log-file="$tmp/log/munged.log" >>"$tmp/log/munged.out" 2>&1 &
daemons+=("munged $!")
say "munged started (pid $!)"
munge_works() { munge -n -S "$socket" | unmunge -S "$socket"; }
if ! wait_for 20 munge_works; then
  alive munged "$!"
  echo "cluster-check: munged does not answer on $socket" >&2
  exit 1
fi

# --- Slurm configuration --------------------------------------------------------------
# Two ports below the ephemeral range that nothing listens on.
read -r ctld_port slurmd_port < <(python3 - <<'EOF'
import random, socket
ports = []
candidates = list(range(20000, 32000))
random.shuffle(candidates)
for port in candidates:
    with socket.socket() as s:
        try:
            s.bind(("0.0.0.0", port))
        except OSError:
            continue
    ports.append(port)
    if len(ports) == 2:
        break
print(*ports)
EOF
)
node=$(slurmd -C | head -n 1)   # NodeName=<host> CPUs=... RealMemory=...
host=$(hostname -s)
export SLURM_CONF=$tmp/slurm.conf
cat >"$SLURM_CONF" <<EOF
# One node on this machine, for scripts/cluster-check.sh. No cgroups: processes are
# tracked through /proc, and tasks are not bound.
ClusterName=lignara-check
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/log/slurmctld.log
SlurmdLogFile=$tmp/log/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SwitchType=switch/none
MpiDefault=none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=check Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
say "Slurm configuration in $SLURM_CONF: ports $ctld_port and $slurmd_port, ${node%% *}"

# --- slurmctld and slurmd -------------------------------------------------------------
slurmctld -D -f "$SLURM_CONF" >>"$tmp/log/slurmctld.out" 2>&1 &
daemons+=("slurmctld $!")
say "slurmctld started (pid $!)"
if ! wait_for 30 scontrol ping; then
  alive slurmctld "$!"
  echo "cluster-check: slurmctld does not answer" >&2
  exit 1
fi
slurmd -D -f "$SLURM_CONF" >>"$tmp/log/slurmd.out" 2>&1 &
daemons+=("slurmd $!")
say "slurmd started (pid $!)"
node_idle() { sinfo -h -o %T | grep -qx idle; }
if ! wait_for 60 node_idle; then
  alive slurmd "$!"
  echo "cluster-check: the node did not come up idle: $(sinfo -h -o '%T %E')" >&2
  exit 1
fi
say "node ${host} idle"

# --- The recipe, as docs/command-line.md gives it -------------------------------------
cp -r examples/cluster "$tmp/work"
rm -rf "$tmp/work/logs" "$tmp/work/results" "$tmp/work/fits.csv"
cd "$tmp/work"
mkdir -p logs results
n=$(tail -n +2 sites.csv | grep -c .)   # the sites: lines after the header
jobid=$(sbatch --parsable --array="1-$n" --cpus-per-task=1 fit_sites.slurm sites.csv)
jobid=${jobid%%;*}
jobs+=("$jobid")
collect=$(sbatch --parsable --dependency="afterany:$jobid" --output=logs/collect-%j.log \
  --wrap "python3 collect.py --sites sites.csv --output fits.csv results")
collect=${collect%%;*}
jobs+=("$collect")
say "submitted the array job $jobid ($n sites) and the collecting job $collect"

# --- Wait -----------------------------------------------------------------------------
# The controller keeps finished jobs for MinJobAge (300 s), long enough to read them here.
states() { scontrol -o show job "$1" | grep -o 'JobState=[A-Z_]*' | cut -d= -f2 | sort | uniq -c | xargs; }
finished() {
  case "$(scontrol -o show job "$1" | grep -o 'JobState=[A-Z_]*' | cut -d= -f2)" in
    COMPLETED | FAILED | CANCELLED | TIMEOUT | NODE_FAIL | OUT_OF_MEMORY | PREEMPTED | BOOT_FAIL | DEADLINE) return 0 ;;
    *) return 1 ;;
  esac
}
deadline=$((SECONDS + timeout))
last=""
while ! finished "$collect"; do
  now="array: $(states "$jobid"); collect: $(states "$collect")"
  if [ "$now" != "$last" ]; then
    say "$now"
    last=$now
  fi
  if [ $SECONDS -ge $deadline ]; then
    echo "cluster-check: the jobs did not finish within $timeout s" >&2
    exit 1
  fi
  sleep 1
done
say "array: $(states "$jobid"); collect: $(states "$collect")"
if [ "$(states "$jobid")" != "$n COMPLETED" ] || [ "$(states "$collect")" != "1 COMPLETED" ]; then
  echo "cluster-check: not every job completed" >&2
  exit 1
fi

# --- The table ------------------------------------------------------------------------
python3 - sites.csv fits.csv <<'EOF'
import csv, math, sys
from pathlib import Path

with open(sys.argv[1], newline="") as f:
    sites = [Path(s["site_folder"]).name for s in csv.DictReader(f)]
with open(sys.argv[2], newline="") as f:
    rows = list(csv.DictReader(f))
faults = []
if [r["site"] for r in rows] != sites:
    faults.append(f"rows {[r['site'] for r in rows]}, sites {sites}")
figures = [f"{p}_{c}" for p in ("calibration", "verification", "all")
           for c in ("r", "p", "glk", "rmse", "rmse_estimate")]
figures += ["verification_re", "verification_ce", "evaluations"]
for r in rows:
    if r["error"]:
        faults.append(f"{r['site']}: {r['error']}")
        continue
    for c in figures:
        try:
            value = float(r[c])
        except ValueError:
            value = math.nan
        if not math.isfinite(value):
            faults.append(f"{r['site']}: {c} is {r[c]!r}")
    if not -1 <= float(r["calibration_r"]) <= 1:
        faults.append(f"{r['site']}: calibration r {r['calibration_r']}")
    if not Path(f"sites/{r['site']}/{r['site']} fitted.par").is_file():
        faults.append(f"{r['site']}: no fitted parameter file")
    print(f"cluster-check:   {r['site']}: r calibration {float(r['calibration_r']):.3f}, "
          f"verification {float(r['verification_r']):.3f}, RE {float(r['verification_re']):.3f}; "
          f"baseline {r['baseline_predictor'] or 'none'}; warnings {r['warnings'] or 'none'}")
for fault in faults:
    print(f"cluster-check: {fault}", file=sys.stderr)
sys.exit(1 if faults else 0)
EOF
say "fits.csv has one row per site, every statistic finite"
