#!/bin/sh
# Runs a command inside a private D-Bus session whose Secret Service is a fresh gnome-keyring,
# created and unlocked for this run alone and removed afterwards. It needs no desktop, no
# standard input and no prompt, so it works as root in CI; the user's own keyring is never used.
set -eu
if [ $# -eq 0 ]; then
  echo "usage: with-keyring.sh COMMAND [ARGUMENT...]" >&2
  exit 2
fi
keyring_home=$(mktemp -d "${TMPDIR:-/tmp}/palvane-keyring-XXXXXX")
trap 'rm -rf "$keyring_home"' EXIT
mkdir -m 700 "$keyring_home/data" "$keyring_home/runtime"
export PALVANE_KEYRING_HOME="$keyring_home"

# A new login keyring needs a password, or the daemon asks for one through a desktop prompt;
# this one guards a throw-away keyring that lives only as long as this run.
status=0
dbus-run-session -- sh -c '
  printf "palvane-test-keyring" |
    XDG_DATA_HOME="$PALVANE_KEYRING_HOME/data" XDG_RUNTIME_DIR="$PALVANE_KEYRING_HOME/runtime" \
      gnome-keyring-daemon --unlock --components=secrets >/dev/null
  unset PALVANE_KEYRING_HOME
  # The daemon returns before it owns the Secret Service name; a client coming sooner would make
  # the bus start another daemon, on the default keyring folder.
  tries=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q "boolean true"; do
    tries=$((tries + 1))
    if [ "$tries" -ge 200 ]; then
      echo "with-keyring.sh: gnome-keyring did not take the Secret Service name" >&2
      exit 1
    fi
    sleep 0.05
  done
  exec "$@"' sh "$@" || status=$?
exit "$status"
