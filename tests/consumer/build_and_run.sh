#!/usr/bin/env bash
# Usage: build_and_run.sh PROJECT_DIR BUILD_DIR VERLET2D_DIR CXX
# Configures the consumer project afresh, with warnings as errors and with SDL2 out of reach so
# that looking for it fails the configuration, builds its default target and runs it. The build
# must hold nothing of the demo's. The program is the README's, to the letter, and prints what
# the README says it prints.
set -euo pipefail
project=$1 build=$2 verlet2d=$3 cxx=$4
rm -rf "$build"
cmake -S "$project" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON --no-warn-unused-cli \
  -DVERLET2D_DIR="$verlet2d" >/dev/null
cmake --build "$build"
demo_files=$(find "$build" -type f \( -name 'verlet2d-demo' -o -name 'libverlet2d_platform_sdl.*' \
  -o -name 'libverlet2d_demo_scene.*' \))
if [ -n "$demo_files" ]; then
  echo "the engine alone built the demo's: $demo_files" >&2
  exit 1
fi
readme=$verlet2d/README.md
diff -u --label README.md --label main.cpp \
  <(sed -n '\|^<!-- tests/consumer/project/main.cpp -->$|,/^```$/p' "$readme" | sed '1,2d;$d') \
  "$project/main.cpp"
expected=$(sed -n 's/^It prints `\(.*\)`\.$/\1/p' "$readme")
printed=$("$build/consumer")
if [ "$printed" != "$expected" ]; then
  echo "the program printed \"$printed\", the README says \"$expected\"" >&2
  exit 1
fi
