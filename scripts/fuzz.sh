#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one from its kept corpus
# (fuzz/corpus/<target>/ or fuzz/corpus/<target without fuzz_>/, copied so the kept files stay as they are) for a while.
# Any finding fails the run; its input is left in build/fuzz/findings/<target>/.
#   bash scripts/fuzz.sh [seconds per target, default 60] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_BUILD_FUZZ=ON -DVELMORA_BUILD_APP=OFF -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    [ -x "$exe" ] && [ -f "$exe" ] && targets+=("$(basename "$exe")")
  done
fi

# Small inputs keep every target at thousands of runs a second.
max_len_of() {
  case $1 in
    fuzz_cliargs) echo 256 ;;
    fuzz_library) echo 2048 ;;
    fuzz_build) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

# Each target is one process on one core, so as many run at once as there are cores; their
# reports are printed in the targets' order once a round ends.
run_target() {
  local target=$1 work="$build/run/$1" findings="$build/findings/$1"
  rm -rf "$work" && mkdir -p "$work" "$findings"
  local corpus="fuzz/corpus/$target"
  [ -d "$corpus" ] || corpus="fuzz/corpus/${target#fuzz_}"
  if [ -d "$corpus" ]; then cp -r "$corpus/." "$work/"; fi
  local options=(-max_total_time="$seconds" -max_len="$(max_len_of "$target")" -timeout=10 -rss_limit_mb=2048
                 -print_final_stats=1 -artifact_prefix="$findings/")
  if [ -f "fuzz/$target.dict" ]; then options+=(-dict="fuzz/$target.dict"); fi
  "$build/fuzz/$target" "${options[@]}" "$work" 2>"$build/run/$target.log"
}

report() {
  local target=$1 result=$2
  echo "== $target: ${seconds} s =="
  if [ "$result" -ne 0 ]; then
    echo "FINDING in $target: see $build/findings/$target and $build/run/$target.log"
    tail -40 "$build/run/$target.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|cov:" "$build/run/$target.log" | tail -3
  fi
}

mkdir -p "$build/run"
at_once=$(nproc 2>/dev/null || echo 1)
status=0
for ((first = 0; first < ${#targets[@]}; first += at_once)); do
  round=("${targets[@]:first:at_once}")
  pids=()
  for target in "${round[@]}"; do
    run_target "$target" &
    pids+=($!)
  done
  for i in "${!round[@]}"; do
    result=0
    wait "${pids[$i]}" || result=$?
    report "${round[$i]}" "$result"
  done
done
exit $status
