#!/usr/bin/env bash
# Installs what is missing, builds Lignara and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

program=build/src/app/lignara
if [ -x "$program" ]; then
  exec "$program" "$@"
else
  echo "Lignara's core library is built; the desktop program does not exist yet."
fi
