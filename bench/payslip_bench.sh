#!/bin/sh
# The month's payslips of a whole generated company into one PDF (berctl
# print payslips): the time and the PDF size per page. Size from
# PAYSLIP_BENCH_EMPLOYEES (default 10000).
set -eu
build="${1:-build}"
berctl="$(cd "$build" && pwd)/berctl"
n="${PAYSLIP_BENCH_EMPLOYEES:-10000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "== berctl print payslips --month 12"
"$berctl" gen "$work" --employees "$n" --months 12 >/dev/null
company="$work/ORVANEK/BER/GEN/2025"
start=$(date +%s.%N)
out=$(cd "$company" && BER_DRIVE="$work" "$berctl" print payslips --month 12 --pdf "$work/slips.pdf")
end=$(date +%s.%N)
pages=$(echo "$out" | sed -n 's/.* \([0-9][0-9]*\) pages\{0,1\}$/\1/p')
bytes=$(wc -c <"$work/slips.pdf")
printf '%10s %10s %10s %14s %14s\n' employees pages seconds ms/page bytes/page
awk -v n="$n" -v p="${pages:-0}" -v s="$start" -v e="$end" -v b="$bytes" 'BEGIN {
  t = e - s; printf "%10d %10d %10.2f %14.3f %14.0f\n", n, p, t, p ? 1000 * t / p : 0, p ? b / p : 0 }'
