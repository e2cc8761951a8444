#!/bin/sh
# The demonstration screen on the headless console: a key script drives it,
# the final screen is dumped as text. Checks that automation can run a
# screen without a terminal, and that a bad script is refused clearly.
# Usage: ui_demo_headless_test.sh BERCTL
set -u
BERCTL=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/ber-headless.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM
export LANG=C.UTF-8 LC_ALL=C.UTF-8

fail() {
  echo "FAIL: $1" >&2
  [ -f "$dir/screen.txt" ] && cat "$dir/screen.txt" >&2
  exit 1
}

# An empty name is refused; the base wage under the minimum too; then the
# menu's "Mentés" is chosen and the message box closed.
printf '%s' '{Enter}Kovács Ödön{Enter}19791231{Enter}1000{PgDn}{Home}290800{PgDn}{Down}{Down}{Up}{Up}{Enter}{Enter}' >"$dir/keys"
"$BERCTL" ui-demo --keys "$dir/keys" --dump "$dir/screen.txt" >"$dir/out.txt" </dev/null || fail "ui-demo ended with $?"
grep -q '^outcome=saved$' "$dir/out.txt" || fail "not saved: $(cat "$dir/out.txt")"
grep -q '^XNEV=Kovács Ödön$' "$dir/out.txt" || fail "name: $(cat "$dir/out.txt")"
grep -q '^XALAPBER=  290800$' "$dir/out.txt" || fail "wage: $(cat "$dir/out.txt")"
grep -q '║ Alapbér:            290.800' "$dir/screen.txt" || fail "the wage is not shown with its mask"
grep -q '╚V03.═' "$dir/screen.txt" || fail "no frame in the dump"

# A script with an unknown key name is refused with the reason.
printf '%s' 'abc{Foo}' >"$dir/bad"
if "$BERCTL" ui-demo --keys "$dir/bad" >"$dir/out.txt" 2>"$dir/err.txt" </dev/null; then fail "a bad script was accepted"; fi
grep -q 'unknown key {Foo}' "$dir/err.txt" || fail "no reason given: $(cat "$dir/err.txt")"
echo ok
