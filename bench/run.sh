#!/usr/bin/env bash
# Builds the benchmarks in Release, makes the working directories under bench/work/ when they are
# missing (10 MiB, 100 MiB and 1 GiB save files, 1000 ranked characters each), runs every benchmark
# and prints a report, which is also kept in bench/work/report.txt.
#
#   bench/run.sh            everything
#   bench/run.sh --quick    fewer rounds, no in-process steps for the 10 MiB file
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
work="$root/bench/work"
seed=1

rounds=7
repetitions=5
small_steps=()
if [ "${1:-}" = "--quick" ]; then
  rounds=3
  repetitions=3
  small_steps=(--no-steps)
fi

"$root/scripts/install-test-deps.sh"
BUILD_DIR="$build" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DTALLY_TESTS=OFF \
  -DTALLY_BENCH=ON
bin="$build/bin"

# A directory is made again when it is missing or was made with other arguments.
make_dir() {
  local dir="$work/$1" size="$2"
  local stamp="size $size seed $seed"
  if [ ! -f "$dir/.made" ] || [ "$(cat "$dir/.made")" != "$stamp" ]; then
    rm -rf "$dir" "$dir-window"
    echo "making $dir ($size MiB, seed $seed)"
    "$bin/make_save_dir" "$dir" "$size" "$seed"
    echo "$stamp" >"$dir/.made"
  fi
}
mkdir -p "$work"
make_dir save-10mb 10
make_dir save-100mb 100
make_dir save-1gib 1024

report="$work/report.txt"
{
  echo "== Machine"
  echo "cores:  $(nproc)"
  echo "cpu:    $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "memory: $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
  echo "disk:   $(df -h --output=source,fstype,size "$work" | tail -1)," \
    "mounted $(findmnt -n -o OPTIONS --target "$work" 2>/dev/null || echo '?')"
  echo "load:   $(cut -d' ' -f1-3 /proc/loadavg) (other work on the machine makes figures noisy)"
  echo "commit: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')" \
    "$(git -C "$root" status --porcelain 2>/dev/null | grep -q . && echo '(with local changes)')"
  echo
  "$bin/bench_headless" --dir "$work/save-10mb" --max-seconds 0.3 --rounds "$rounds" \
    --repetitions "$repetitions" "${small_steps[@]}" --benchmark_color=false
  echo
  "$bin/bench_headless" --dir "$work/save-100mb" --rounds "$rounds" --target-ratio 1.5 \
    --repetitions "$repetitions" --benchmark_color=false
  echo
  "$bin/bench_headless" --dir "$work/save-1gib" --rounds "$rounds" --target-ratio 1.2 \
    --no-steps --benchmark_color=false
  echo
  if [ -x "$bin/bench_window" ]; then
    "$bin/bench_window" --dir "$work/save-100mb" --rounds 5
  else
    echo "== Window: not built (no tallyhall_qt target)"
  fi
} 2>&1 | tee "$report"

echo
echo "== Targets (from $report)"
grep -E 'target|^== ' "$report" | grep -v '^== Machine'
