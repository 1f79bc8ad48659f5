#!/bin/sh
# Runs one end-to-end test file in namespaces of its own: a network with only loopback (so fixed
# ports never clash and nothing leaves the machine) and a process tree that ends with the file, so
# that no window, web process or driver outlives it. /tmp stays shared, since the checkout itself
# may live there; Xvfb's -displayfd takes a display number that no other file holds. Inside, a
# private D-Bus session with a fresh unlocked keyring, and a throw-away home for whatever the
# session starts.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec unshare --net --pid --fork --kill-child --mount-proc sh -c '
  set -eu
  ip link set lo up
  session_home=$(mktemp -d "${TMPDIR:-/tmp}/palvane-e2e-session-XXXXXX")
  trap "rm -rf \"$session_home\"" EXIT
  mkdir -m 700 "$session_home/runtime"
  export HOME="$session_home" XDG_RUNTIME_DIR="$session_home/runtime"
  export XDG_DATA_HOME="$session_home/data" XDG_CACHE_HOME="$session_home/cache"
  export XDG_CONFIG_HOME="$session_home/config"
  # Not exec: as the first process here this shell also reaps whatever is left to it.
  "$0" "$@"' "$here/../support/with-keyring.sh" "$@"
