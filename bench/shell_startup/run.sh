#!/bin/sh
# bench/shell_startup/run.sh [BUILD-FOLDER] [ROUNDS] [HIDDEN-SECONDS]: starts the program and the
# bare web view window in turn, in the end-to-end tests' isolation, and prints start-up time and
# memory of each with their ratios, and the program's memory after its panel was hidden for
# HIDDEN-SECONDS (60; 0 leaves that out). Needs the end-to-end tests' npm packages (the build installs them).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/default}" && pwd)
export PALVANE_COMPANION="$build/palvane-companion"
export PALVANE_BARE_WEBVIEW="$build/bench/shell_startup/bench-bare-webview"
export PALVANE_BENCH_ROUNDS="${2:-5}"
export PALVANE_BENCH_HIDDEN_SECONDS="${3:-60}"
exec "$here/../../tests/e2e/isolate.sh" node "$here/run.mjs"
