#!/bin/sh
# The demonstration screen in a real terminal: Hungarian letters and box
# drawing arrive intact, keys typed while a validation runs are not lost,
# bad input gets a message, and a terminal too small is refused in one line.
# Usage: ui_demo_test.sh BERCTL
BERCTL=$1
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }
. "$(dirname "$0")/tmux_harness.sh"

# --- a session of the demo at 96 x 30 --------------------------------------
e2e_start 96 30 "$BERCTL" ui-demo --validation-delay 1500
e2e_wait_for "Dolgozó adatai"
e2e_expect "╔═══════════ Dolgozó adatai ══"
e2e_expect "│ Árvíztűrő ÁÉÍÓÖŐÚÜŰ W+/B"
e2e_expect "┌─────────── Színek"
e2e_expect "╚V03.═══"

# An escape sequence nobody knows is reported, and nothing breaks.
e2e_bytes 1b 5b 39 39 7e
e2e_wait_for "Ismeretlen billentyű: ESC [ 9 9 ~"

# The name check takes 1.5 s; the date is typed while it runs.
e2e_type "Őszike Űrhajós"
e2e_key Enter
e2e_type "20250301"
e2e_wait_for "2025.03.01" 5
e2e_type "350000"
# Function keys and Alt+letters through a real terminal: F1 names the field,
# Alt+C copies it.
e2e_key F1
e2e_wait_for "Mező: XALAPBER"
e2e_expect "Sor: 10  oszlop: 65  hossz: 10"
e2e_key Escape
e2e_key M-c
e2e_wait_for "A vágólap:350.000"
e2e_key PageDown
e2e_wait_for "Mentés"
# A click outside the menu changes nothing; a click on "Mentés" (row 18,
# column 50; the report counts from 1) chooses it.
e2e_bytes 1b 5b 3c 30 3b 32 3b 32 4d
e2e_bytes 1b 5b 3c 30 3b 35 31 3b 31 39 4d
e2e_wait_for "Mentve: Őszike Űrhajós"
e2e_key Enter
e2e_wait_exit
e2e_expect "outcome=saved"
e2e_expect "XNEV=Őszike Űrhajós"
e2e_expect "XSZULDAT=2025.03.01"
e2e_expect "XALAPBER=  350000"
e2e_expect "[exit 0]"
e2e_tmux kill-session -t "$E2E_SESSION"

# --- a terminal that stays too small ----------------------------------------
e2e_start 80 24 "$BERCTL" ui-demo
e2e_wait_exit
e2e_expect "berctl ui-demo: A terminál 80 x 24 méretű, legalább 96 x 30 kell."
e2e_expect "[exit 1]"
echo "ok"
