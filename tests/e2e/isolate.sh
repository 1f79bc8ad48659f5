#!/bin/sh
# Runs one end-to-end test file in namespaces of its own: a network with only loopback (so fixed
# ports never clash and nothing leaves the machine) and a process tree that ends with the file, so
# that no window, web process or driver outlives it. It gets a /tmp of its own too, where the X
# server's lock and socket files cannot meet another file's; a checkout that lives under /tmp is
# mounted back in its place. The X server's compiled keymaps get a folder of their own as well.
# Inside, a private D-Bus session with a fresh unlocked keyring, and a throw-away home for whatever
# the session starts.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
checkout=$(cd "$here/../.." && pwd)
export PALVANE_E2E_CHECKOUT="$checkout"
exec unshare --net --pid --fork --kill-child --mount-proc sh -c '
  set -eu
  ip link set lo up
  exec 9<"$PALVANE_E2E_CHECKOUT"
  mount -t tmpfs -o mode=1777 tmpfs /tmp
  case "$PALVANE_E2E_CHECKOUT" in
    /tmp/*)
      mkdir -p "$PALVANE_E2E_CHECKOUT"
      mount --no-canonicalize --bind /proc/self/fd/9 "$PALVANE_E2E_CHECKOUT"
      ;;
  esac
  exec 9<&-
  # With a /tmp of its own the X server of every file is display :0, and as root it compiles its
  # keymap to /var/lib/xkb/server-0.xkm, then reads and deletes it: servers starting together in a
  # shared folder delete or overwrite the keymaps of the others and end with "Failed to activate
  # virtual core keyboard".
  if [ -d /var/lib/xkb ]; then
    mount -t tmpfs -o mode=755 tmpfs /var/lib/xkb
  fi
  unset PALVANE_E2E_CHECKOUT
  session_home=$(mktemp -d "${TMPDIR:-/tmp}/palvane-e2e-session-XXXXXX")
  trap "rm -rf \"$session_home\"" EXIT
  mkdir -m 700 "$session_home/runtime"
  export HOME="$session_home" XDG_RUNTIME_DIR="$session_home/runtime"
  export XDG_DATA_HOME="$session_home/data" XDG_CACHE_HOME="$session_home/cache"
  export XDG_CONFIG_HOME="$session_home/config"
  # Not exec: as the first process here this shell also reaps whatever is left to it.
  "$0" "$@"' "$here/../support/with-keyring.sh" "$@"
