#!/bin/sh
# bench/shell_startup/run.sh [BUILD-FOLDER] [ROUNDS]: starts the program and the bare web view
# window in turn, in the end-to-end tests' isolation, and prints start-up time and memory of each
# with their ratios. Needs the end-to-end tests' npm packages (the build installs them).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/default}" && pwd)
export PALVANE_COMPANION="$build/palvane-companion"
export PALVANE_BARE_WEBVIEW="$build/bench/shell_startup/bench-bare-webview"
export PALVANE_BENCH_ROUNDS="${2:-5}"
exec "$here/../../tests/e2e/isolate.sh" node "$here/run.mjs"
