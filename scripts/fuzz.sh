#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-19 into build/fuzz and runs one of them, or each in
# turn, for SECONDS (default 60): scripts/fuzz.sh [TARGET] [SECONDS]. TARGET is a name from
# tests/fuzz/<name>_fuzz.cpp; "" stands for all of them. New inputs go to
# build/fuzz/tests/fuzz/corpus/<name>, beside the committed seeds in tests/fuzz/corpus/<name>;
# a finding goes to build/fuzz/tests/fuzz/artifacts/<name>.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh clang-19 libclang-rt-19-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

targets=()
if [[ $# -gt 0 && -n $1 ]]; then
  if [[ ! -f tests/fuzz/$1_fuzz.cpp ]]; then
    echo "No fuzz target '$1' (tests/fuzz/$1_fuzz.cpp)" >&2
    exit 2
  fi
  targets=("$1")
else
  for source in tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
fi
seconds=${2:-60}

out=build/fuzz/tests/fuzz
failed=()
for name in "${targets[@]}"; do
  mkdir -p "$out/corpus/$name" "$out/artifacts/$name"
  options=(-max_total_time="$seconds" -timeout=10 -artifact_prefix="$out/artifacts/$name/")
  if [[ -f tests/fuzz/$name.dict ]]; then
    options+=(-dict="tests/fuzz/$name.dict")
  fi
  echo "== $name for ${seconds}s"
  if ! "$out/${name}_fuzz" "${options[@]}" "$out/corpus/$name" "tests/fuzz/corpus/$name"; then
    failed+=("$name")
  fi
done
if ((${#failed[@]})); then
  echo "Findings in: ${failed[*]} (inputs in $out/artifacts/)" >&2
  exit 1
fi
