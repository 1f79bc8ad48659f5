#!/usr/bin/env bash
# Runs one end-to-end test file in namespaces of its own: a network with only loopback (so fixed
# ports never clash and nothing leaves the machine) and a process tree that ends with the file, so
# that no window, web process or driver outlives it. It gets a /tmp of its own too, where the X
# server's lock and socket files cannot meet another file's; the folders under /tmp that it is
# handed (the checkout, and those of the paths in its arguments and PALVANE_* variables: the
# program, the test tools, node, the output folder) are mounted back in their places. The X
# server's compiled keymaps get a folder of their own as well. Inside, a private D-Bus session with
# a fresh unlocked keyring, and a throw-away home for whatever the session starts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
checkout=$(cd "$here/../.." && pwd -P)

if [[ ${1-} != --in-namespaces ]]; then
  exec unshare --net --pid --fork --kill-child --mount-proc "$here/isolate.sh" --in-namespaces "$@"
fi
shift
ip link set lo up

# The folders under /tmp that the file's paths lie in, none inside another.
carried_folders() {
  local name path folder other
  local candidates=("$checkout" "$@") found=()
  for name in "${!PALVANE_@}"; do
    candidates+=("${!name}")
  done
  for path in "${candidates[@]}"; do
    if [[ $path != /* || ! -e $path ]]; then
      continue
    fi
    path=$(realpath "$path")
    if [[ ! -d $path ]]; then
      path=$(dirname "$path")
    fi
    if [[ $path == /tmp/* ]]; then
      found+=("$path")
    fi
  done
  for folder in "${found[@]}"; do
    for other in "${found[@]}"; do
      if [[ $folder == "$other"/* ]]; then
        continue 2
      fi
    done
    printf '%s\n' "$folder"
  done | sort -u
}

# Made now, so that what the file leaves there is carried out of its /tmp.
if [[ -n ${PALVANE_E2E_OUTPUT-} ]]; then
  mkdir -p "$PALVANE_E2E_OUTPUT"
fi
mapfile -t folders < <(carried_folders "$@")
descriptors=()
for folder in "${folders[@]}"; do
  exec {descriptor}<"$folder"
  descriptors+=("$descriptor")
done
mount -t tmpfs -o mode=1777 tmpfs /tmp
for index in "${!folders[@]}"; do
  descriptor=${descriptors[index]}
  mkdir -p "${folders[index]}"
  mount --no-canonicalize --bind "/proc/self/fd/$descriptor" "${folders[index]}"
  exec {descriptor}<&-
done
# A temporary folder of its own under /tmp is gone with the outer /tmp; a fresh one takes its place.
if [[ ${TMPDIR-} == /tmp/* ]]; then
  mkdir -p "$TMPDIR"
fi

# With a /tmp of its own the X server of every file is display :0, and as root it compiles its
# keymap to /var/lib/xkb/server-0.xkm, then reads and deletes it: servers starting together in a
# shared folder delete or overwrite the keymaps of the others and end with "Failed to activate
# virtual core keyboard".
if [[ -d /var/lib/xkb ]]; then
  mount -t tmpfs -o mode=755 tmpfs /var/lib/xkb
fi

session_home=$(mktemp -d "${TMPDIR:-/tmp}/palvane-e2e-session-XXXXXX")
trap 'rm -rf "$session_home"' EXIT
mkdir -m 700 "$session_home/runtime"
export HOME="$session_home" XDG_RUNTIME_DIR="$session_home/runtime"
export XDG_DATA_HOME="$session_home/data" XDG_CACHE_HOME="$session_home/cache"
export XDG_CONFIG_HOME="$session_home/config"
# Not exec: as the first process here this shell also reaps whatever is left to it.
"$here/../support/with-keyring.sh" "$@"
