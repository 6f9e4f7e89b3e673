#!/usr/bin/env bash
# Builds the readers' libFuzzer targets (fuzz/) with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs each for the given seconds
# (default 30):
#
#   scripts/fuzz.sh [seconds]
#
# Every target starts from a fresh copy of the test and demo files of its format, and of
# the reproducers saved in tests/data/fuzz/<reader>/, in build-fuzz/corpus/<reader>/.
# When a target finds a crash, the input is kept in build-fuzz/artifacts/<reader>/; the
# script names it and exits non-zero after running the other targets.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [seconds per target]" >&2
  exit 2
fi

./scripts/setup.sh

build=build-fuzz
jobs=$(nproc)

echo "== Build the fuzz targets (clang, libFuzzer, ASan, UBSan) =="
# -O1 without NDEBUG: the bounds of the 1-based arrays and the readers' own assertions
# stay checked, at a speed still good for fuzzing.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DLIGNARA_BUILD_FUZZ=ON -DLIGNARA_WERROR=ON \
  -DLIGNARA_BUILD_GUI=OFF -DLIGNARA_BUILD_TESTS=OFF -DLIGNARA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target lignara_fuzzers

for symbolizer in llvm-symbolizer llvm-symbolizer-14; do
  if command -v "$symbolizer" >/dev/null; then
    export ASAN_SYMBOLIZER_PATH
    ASAN_SYMBOLIZER_PATH=$(command -v "$symbolizer")
    break
  fi
done
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The seed files of one format, one copy per distinct content.
seed_files() {
  find tests/data tests/cli/site tests/cli/cases examples/demo -path tests/data/fuzz -prune -o \
    -type f -name "*.$1" -print | sort
}

copy_seed() {  # file corpus [header as printf escapes, name prefix]
  local sum
  sum=$(sha1sum <"$1" | cut -c1-16)
  if [ $# -ge 4 ]; then
    { printf "$3"; cat "$1"; } >"$2/$4-$sum"
  else
    cp "$1" "$2/$sum"
  fi
}

prepare_corpus() {  # reader extensions (several separated by blanks)
  local reader=$1 extensions=$2
  local corpus=$build/corpus/$reader
  rm -rf "$corpus"
  mkdir -p "$corpus"
  local file extension
  while IFS= read -r file; do
    if [ "$reader" = chronology_formats ]; then
      # Four bytes before the file: the run as for chronology_file, then the series (0 the
      # first, 2 the second ID, 9 an ID the file does not hold).
      copy_seed "$file" "$corpus" '\000\011\000\000' y10
      copy_seed "$file" "$corpus" '\000\043\000\000' y36
      copy_seed "$file" "$corpus" '\002\003\000\002' second
      copy_seed "$file" "$corpus" '\000\003\000\011' unknown
      copy_seed "$file" "$corpus" '\005\005\002\000' top
    elif [ "$reader" = chronology_file ]; then
      # The chronology target takes the run's years from three bytes before the file:
      # runs of 1, 10, 44 and 100 years from the file's first year, one from its third
      # year, one over the limit, and one at the end of the 32-bit years.
      copy_seed "$file" "$corpus" '\000\000\000' y1
      copy_seed "$file" "$corpus" '\000\011\000' y10
      copy_seed "$file" "$corpus" '\000\053\000' y44
      copy_seed "$file" "$corpus" '\000\143\000' y100
      copy_seed "$file" "$corpus" '\002\011\000' from3
      copy_seed "$file" "$corpus" '\000\144\000' y101
      copy_seed "$file" "$corpus" '\005\005\002' top
    else
      copy_seed "$file" "$corpus"
    fi
  done < <(for extension in $extensions; do seed_files "$extension"; done)
  # Reproducers of earlier finds are kept as the target reads them (header included).
  if [ -d "tests/data/fuzz/$reader" ]; then
    find "tests/data/fuzz/$reader" -type f ! -name '*.md' -exec cp {} "$corpus/" \;
  fi
}

failed=()
summary=()

run_target() {  # reader extensions max_len
  local reader=$1 extensions=$2 max_len=$3
  local corpus=$build/corpus/$reader
  local artifacts=$build/artifacts/$reader
  local log=$build/logs/$reader.log
  prepare_corpus "$reader" "$extensions"
  rm -rf "$artifacts"
  mkdir -p "$artifacts" "$(dirname "$log")"

  echo "== Fuzz $reader for $seconds s ($(find "$corpus" -type f | wc -l) seeds, max_len $max_len) =="
  local status=0
  "$build/fuzz/${reader}_fuzz" "$corpus" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=10 -rss_limit_mb=2048 -dict=fuzz/text_formats.dict \
    -artifact_prefix="$artifacts/" -print_final_stats=1 >"$log" 2>&1 || status=$?

  local done_line execs per_second
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  summary+=("$(printf '%-16s %10s execs %7s/s  %s' "$reader" "${execs:-?}" "${per_second:-?}" \
    "$(sed -E 's/^#[0-9]+[[:space:]]+DONE[[:space:]]+//; s/ exec\/s:.*//' <<<"$done_line")")")

  if [ "$status" -ne 0 ]; then
    echo "!! $reader failed (exit $status); log: $log"
    grep -E -A40 '^==[0-9]+==ERROR|runtime error|== lignara fuzz|deadly signal|uncaught exception' \
      "$log" | head -80 || true
    local reproducer
    for reproducer in "$artifacts"/*; do
      [ -e "$reproducer" ] && echo "!! reproducer: $reproducer"
    done
    failed+=("$reader")
  fi
}

run_target parameter_file par 8192
run_target climate_file cli 16384
run_target chronology_file crn 4096
run_target chronology_formats "crn csv" 4096
run_target climate_series "dly csv" 16384

echo "== Fuzzing summary ($seconds s per target) =="
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "== Fuzzing found crashes in: ${failed[*]} (reproducers in $build/artifacts/) =="
fi
echo "Fuzzing: $((${#summary[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
