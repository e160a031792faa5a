#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ (only the cores and the targets), replays the saved
# regression inputs, then fuzzes each target for a fixed time from its seed corpus.
#
#   FUZZ_SECONDS   seconds per target (default 20)
#   FUZZ_TARGETS   the targets to run, separated by blanks (default all)
#   FUZZ_JOBS      parallel fuzzing processes per target (default 1)
#   FUZZ_SEED      libFuzzer's random seed (default a new one each run); from a fresh build a
#                  fixed seed walks much the same inputs each time, so a short run's verdict holds
#
# Inputs found along the way are kept in build-fuzz/corpus/<target>/ and used again by the next
# run; an input that breaks a target is saved in build-fuzz/crashes/ and the script fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-test-deps.sh"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-20}"
jobs="${FUZZ_JOBS:-1}"
targets=(${FUZZ_TARGETS:-fuzz_line_list fuzz_numbers fuzz_run_settings fuzz_settings_editor fuzz_run})

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLY_FUZZ=ON -DTALLY_PORTABLE_ONLY=ON -DTALLY_TESTS=OFF \
  -DTALLY_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets --parallel "$(nproc)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
mkdir -p "$build/crashes"
failed=0
passed=0
for target in "${targets[@]}"; do
  binary="$build/bin/$target"
  corpus="$build/corpus/$target"
  log="$build/$target.log"
  mkdir -p "$corpus"
  options=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/crashes/$target-")
  [ -n "${FUZZ_SEED:-}" ] && options+=(-seed="$FUZZ_SEED")
  [ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
  [ "$target" = fuzz_run ] && options+=(-max_len=32768)
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")

  regressions=("$root"/fuzz/regressions/"$target"/*)
  if [ -e "${regressions[0]}" ]; then
    if ! "$binary" "${options[@]}" "${regressions[@]}" >"$log" 2>&1; then
      echo "$target: a saved regression input fails again; see $log"
      tail -n 30 "$log"
      failed=$((failed + 1))
      continue
    fi
  fi

  # The first folder receives the new inputs; the seeds written by us stay as they are.
  # Parallel jobs write their logs as fuzz-<n>.log into the working directory.
  if (cd "$build" && "$binary" "${options[@]}" "${parallel[@]}" -max_total_time="$seconds" \
      -print_final_stats=1 "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1); then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | awk '{s+=$1} END {print s+0}')"
    echo "$target: $runs inputs in ${seconds} s, every property held"
    passed=$((passed + 1))
  else
    echo "$target: FAILED; the input is in $build/crashes/, the log in $log"
    tail -n 40 "$log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
