#!/usr/bin/env bash
# tools/bench-report writes its table from saved Google Benchmark JSON (two fixture runs): the
# medians with their ranges, the budgets kept or missed, the other build's column, and the drive
# rows' work counters. It runs no benchmark.
set -euo pipefail
src=$1
fixtures=$src/tests/fixtures
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The help prints (a stray % in an option's text once made it raise instead).
"$src/tools/bench-report" --help | grep -qF -- "--min-time-sweep"
"$src/tools/bench-report" --commit abc1234 --from-json "$fixtures/bench_report.json" "$fixtures/bench_report_2.json" \
  --other-json "$fixtures/bench_report.json" --other-label "before" --out "$out/performance.md" >/dev/null
expect() {
  if ! grep -qF -- "$1" "$out/performance.md"; then
    echo "missing from the report: $1"
    cat "$out/performance.md"
    exit 1
  fi
}
expect "Measured at commit abc1234 on 2027-01-02T12:00:00+00:00: 15 cores, load average 1.50 2.25 3.00;"
expect "| what | this build | before | budget |"
expect "| steady frame headless, level 1 (the autopilot's route) | 13.5 µs (12.5 to 14.5) | 12.5 µs | ≤ 15 µs: holds |"
expect "| steady frame headless, the busiest level (15) | 25.1 µs (20.0 to 30.2) | 30.2 µs | ≤ 22 µs: misses |"
expect "| load to the first steady frame, headless, warm | 70.0 ms (65.0 to 75.0) | 65.0 ms | ≤ 70 ms: holds |"
expect "| BM_DrivingFrame/level:-1 | 1800 | 205 | 18.0 | 10.1 | 1.00 |"
if grep -qF "window tick" "$out/performance.md"; then
  echo "a row that no run measured is in the table"
  exit 1
fi
# Run again on a file with hand-written text around the markers: only the figures change.
{
  echo "# Kept"
  grep -F "<!-- bench-report: the figures" "$out/performance.md"
  echo "stale figures"
  grep -F "<!-- bench-report: end" "$out/performance.md"
  echo "hand-written notes"
} >"$out/kept.md"
"$src/tools/bench-report" --commit abc1234 --from-json "$fixtures/bench_report.json" --out "$out/kept.md" >/dev/null
for want in "# Kept" "hand-written notes" "| steady frame headless, level 1 (the autopilot's route) | 12.5 µs | ≤ 15 µs: holds |"; do
  grep -qF -- "$want" "$out/kept.md" || { echo "missing after a second run: $want"; cat "$out/kept.md"; exit 1; }
done
if grep -qF "stale figures" "$out/kept.md"; then
  echo "the old figures between the markers were kept"
  exit 1
fi
# The min-time sweep: one saved run per min time, each drive row's spread and whether it is within
# 10 % (the exit status says whether all are).
sweep() { "$src/tools/bench-report" --commit abc1234 --min-time-sweep --from-json "$@"; }
if sweep "$fixtures/bench_report.json" "$fixtures/bench_report_2.json" >"$out/sweep.txt"; then
  echo "a sweep whose rows spread by 16 and 51 % passed"
  exit 1
fi
for want in "| row | 0.1 s | 4 s | spread | within 10 % |" \
  "| steady frame headless, level 1 (the autopilot's route) | 12.5 µs | 14.5 µs | 16.0 % | no |" \
  "| steady frame headless, the busiest level | 30.2 µs | 20.0 µs | 51.2 % | no |" \
  "The drive rows repeat within 10 % across --benchmark_min_time 0.1 s to 4 s: no."; do
  grep -qF -- "$want" "$out/sweep.txt" || { echo "missing from the sweep: $want"; cat "$out/sweep.txt"; exit 1; }
done
sweep "$fixtures/bench_report.json" "$fixtures/bench_report.json" >"$out/same.txt" ||
  { echo "a sweep of the same figures twice did not pass"; cat "$out/same.txt"; exit 1; }
grep -qF "| 0.0 % | yes |" "$out/same.txt" || { echo "no spread of 0 %"; cat "$out/same.txt"; exit 1; }
echo "bench-report writes the table from the fixtures"
