#!/bin/sh
# bench/idle_cpu/run.sh [BUILD-FOLDER] [SECONDS] [ROUNDS]: runs the program (with a tray and a fake
# Core answering) and the bare web view window side by side in the end-to-end tests' isolation,
# and prints the CPU time and wake-ups of each whole process tree, first with the panel hidden,
# then with both windows shown and left alone. PALVANE_COMPANION picks another build of the program.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/default}" && pwd)
export PALVANE_COMPANION="${PALVANE_COMPANION:-$build/palvane-companion}"
export PALVANE_BARE_WEBVIEW="$build/bench/shell_startup/bench-bare-webview"
export PALVANE_BENCH_SECONDS="${2:-60}"
export PALVANE_BENCH_ROUNDS="${3:-1}"
exec "$here/../../tests/e2e/isolate.sh" node "$here/run.mjs"
