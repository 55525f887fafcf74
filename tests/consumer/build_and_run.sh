#!/usr/bin/env bash
# Usage: build_and_run.sh PROJECT_DIR BUILD_DIR VERLET2D_DIR CXX
# Configures the consumer project afresh, with warnings as errors, builds it and runs it.
set -euo pipefail
project=$1 build=$2 verlet2d=$3 cxx=$4
rm -rf "$build"
cmake -S "$project" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DVERLET2D_DIR="$verlet2d" >/dev/null
cmake --build "$build" --target consumer
"$build/consumer"
