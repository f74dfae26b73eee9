#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it.
# Usage: scripts/run.sh [file.hpr]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target stemlyx
exec "$ROOT/build/src/stemlyx" "$@"
