#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang in a build folder of their own and runs each in turn
# from its committed seed corpus (fuzz/corpus/<target>/) and dictionary (fuzz/<target>.dict),
# then prints executions, coverage and findings per target.
#
# Usage: fuzz/run.sh [seconds-per-target] [max-executions-per-target] [target...]
#        fuzz/run.sh --build-only [target...]
#   defaults: 60 s, no limit on executions, every target
#   QX_FUZZ_BUILD_DIR  build folder (default build-fuzz)
# New inputs go to <build>/corpus/<target>/ (the committed seeds are only read), anything
# that crashes, leaks or runs out of time or memory to <build>/findings/<target>/, the
# fuzzer's output to <build>/logs/<target>.log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QX_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets_all=(fuzz_meterreplies fuzz_setupreplies fuzz_memoryimage fuzz_collection fuzz_chartstate
             fuzz_graphfile fuzz_texttable fuzz_journal fuzz_download fuzz_locktable
             fuzz_simprofile fuzz_publishqueue)

build_only=0 seconds=60 runs=-1
if [ "${1:-}" = "--build-only" ]; then
  build_only=1
  shift
else
  seconds=${1:-60}
  runs=${2:--1}
  shift $(( $# > 2 ? 2 : $# ))
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${targets_all[@]}")

QX_FUZZ=1 "$root/scripts/setup.sh" --packages-only
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DQX_FUZZ=ON -DQX_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
[ $build_only = 1 ] && exit 0

# What each reader needs beyond libFuzzer's defaults: room for a whole memory image or a text
# file of some size.
extra_options() {
  case $1 in
    fuzz_memoryimage|fuzz_collection) echo "-max_len=140000" ;;
    fuzz_texttable) echo "-max_len=200000" ;;
    fuzz_graphfile|fuzz_chartstate) echo "-max_len=65536" ;;
    fuzz_journal) echo "-max_len=65536" ;;
    fuzz_publishqueue) echo "-max_len=65536" ;;
    fuzz_download) echo "-max_len=140000" ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/logs"
summary=()
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t" findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  seeds=()
  [ -d "$root/fuzz/corpus/$t" ] && seeds=("$root/fuzz/corpus/$t")
  dict=()
  [ -f "$root/fuzz/$t.dict" ] && dict=("-dict=$root/fuzz/$t.dict")
  log="$build/logs/$t.log"
  echo "== $t: ${seconds} s" >&2
  start=$(date +%s)
  # shellcheck disable=SC2046
  if "$build/fuzz/$t" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 \
       -artifact_prefix="$findings/" "${dict[@]}" $(extra_options "$t") "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    found=none
  else
    found=$(ls "$findings" | tr '\n' ' ')
    status=1
  fi
  elapsed=$(( $(date +%s) - start ))
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*' || echo "?")
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*' || echo "?")
  summary+=("$(printf '%-20s %8s %12s %7s %7s  %s' "$t" "$elapsed" "$execs" "$cov" "$ft" "${found:-none}")")
done
printf '%-20s %8s %12s %7s %7s  %s\n' target seconds executions cov ft findings
printf '%s\n' "${summary[@]}"
exit $status
