#!/bin/sh
# The month's calculation of a whole company (berctl calc, every employee
# on the entry list, month 12 over eleven months of records already there)
# on generated companies of growing size: the time per employee should stay
# flat as the company grows. Sizes from CALC_BENCH_SIZES.
set -eu
build="${1:-build}"
berctl="$(cd "$build" && pwd)/berctl"
sizes="${CALC_BENCH_SIZES:-2500 5000 10000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "== berctl calc --month 12"
printf '%10s %10s %10s %14s\n' employees calculated seconds ms/employee
for n in $sizes; do
  mkdir -p "$work/$n"
  "$berctl" gen "$work/$n" --employees "$n" --months 12 >/dev/null
  company="$work/$n/ORVANEK/BER/GEN/2025"
  start=$(date +%s.%N)
  status=0
  (cd "$company" && BER_DRIVE="$work/$n" "$berctl" calc --month 12 >"$work/out.csv" 2>"$work/err.txt") || status=$?
  end=$(date +%s.%N)
  done_n=$(($(wc -l <"$work/out.csv") - 1))
  awk -v n="$n" -v d="$done_n" -v s="$start" -v e="$end" -v st="$status" 'BEGIN {
    t = e - s; printf "%10d %10d %10.2f %14.3f%s\n", n, d, t, d ? 1000 * t / d : 0, st ? "  (some not written, exit " st ")" : "" }'
  rm -rf "${work:?}/$n"
done
