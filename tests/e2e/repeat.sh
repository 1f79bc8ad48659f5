#!/usr/bin/env bash
# Runs all end-to-end tests at once, round after round, each round from a cold start like a fresh
# machine's (no compiled X keymap left behind), to show that none of them fails now and then. Tells
# how many rounds passed and how long they took; the output of a failed round is kept.
set -euo pipefail
if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: repeat.sh BUILD_FOLDER [ROUNDS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
rounds=${2:-20}
logs="$build/Testing/repeat"
rm -rf "$logs"
mkdir -p "$logs"
count=$(ctest --test-dir "$build" -L e2e -N | sed -n 's/^Total Tests: //p')

passed=0
start=$SECONDS
for ((round = 1; round <= rounds; round++)); do
  # Only keymaps a minute old: a younger one may belong to an X server starting right now.
  find /var/lib/xkb -name '*.xkm' -mmin +1 -delete 2>/dev/null || true
  round_start=$SECONDS
  if ctest --test-dir "$build" -L e2e -j "$count" --output-on-failure >"$logs/round-$round.log" 2>&1; then
    passed=$((passed + 1))
    rm "$logs/round-$round.log"
    outcome=passed
  else
    outcome="failed: $(tr '\n' ' ' <"$build/Testing/Temporary/LastTestsFailed.log")(see $logs/round-$round.log)"
  fi
  echo "round $round/$rounds: $outcome in $((SECONDS - round_start)) s"
done
total=$((SECONDS - start))
echo "$passed/$rounds rounds of $count tests at once passed in $((total / 60)) min $((total % 60)) s"
[[ $passed -eq $rounds ]]
