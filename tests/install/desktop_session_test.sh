#!/usr/bin/env bash
# The program as a desktop user meets it, on a private X server (Xvfb, driven with xdotool):
# started as the desktop entry's Exec line starts it, from another folder and with a fresh
# HOME, it works in ~/.config/klangora-musik and takes the double-clicked file by its full
# path; "&Beenden" writes the profile there. A TERM signal while a question is open, while a
# card is being edited or after a new card ends it at once with exit code 0, the edit not
# saved, the profile written and the database folder holding only its four files.
set -euo pipefail
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
source "$(dirname "$0")/x_server.sh"
start_x_server
unset XDG_CONFIG_HOME
export PATH="$build_dir:$PATH"

# A database of two cards, made by the program's own import.
mkdir "$work/data" "$work/start"
printf 'Titel\tHerausgeber\tKlassifizierung\tBew\tJahr\tArt\tPreis\tDauer\r\nAdagio\tEMI\tKlassik\t\t1990\tCD\t\t\r\nBlues\tEMI\tJazz\t\t1991\tCD\t\t\r\n' \
  >"$work/cards.txt"
"$build_dir/musik" import "$work/cards.txt" "$work/data/jazz.MUS" >/dev/null
cp "$work/data/jazz.MUS" "$work/jazz.MUS.before"

# The Exec line of the desktop entry, with the file of a double click for %f.
exec_line=$(sed -n 's/^Exec=//p' "$source_dir/data/de.klangora.Musik.desktop")
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"

# Starts the program as the launcher does (HOME fresh, the start folder another one), the
# database named relative to the start folder; waits for its main window and the database's lock.
start() {
  export HOME=$1
  local command=${exec_line//%f/../data/jazz.MUS}
  (cd "$work/start" && exec $command) >"$work/output" 2>&1 &
  program_pid=$!
  main_window=$(timeout 20 xdotool search --sync --all --onlyvisible --pid "$program_pid" --name 'Klangora Musik' | head -1)
  for _ in $(seq 100); do [ -e "$work/data/jazz.IDX.~lock" ] && break; sleep 0.1; done
  [ -e "$work/data/jazz.IDX.~lock" ] || fail "the database was not opened: $(cat "$work/output")"
  xdotool windowfocus --sync "$main_window"
}

# Waits for the program's end and checks its exit code.
expect_end() {
  local code=0
  wait "$program_pid" || code=$?
  program_pid=""
  [ "$code" -eq 0 ] || fail "$1: exit code $code: $(cat "$work/output")"
}

expect_profile() {  # home, what
  local profile=$1/.config/klangora-musik/zavur20.pro
  [ -f "$profile" ] || fail "$2: no profile $profile"
  [ "$(sed -n 2p "$profile" | tr -d '\r')" = "$work/data/jazz.MUS" ] ||
    fail "$2: the profile does not name the database by its full path: $(sed -n 2p "$profile")"
  [ ! -e "$work/start/zavur20.pro" ] || fail "$2: the profile was written into the start folder"
}

expect_four_files() {
  [ "$(ls -A "$work/data" | sort | tr '\n' ' ')" = "jazz.DAT jazz.IDX jazz.MUS jazz.TAG " ] ||
    fail "$1: the database folder holds $(ls -A "$work/data" | tr '\n' ' ')"
  cmp -s "$work/data/jazz.MUS" "$work/jazz.MUS.before" || fail "$1: the cards changed"
}

# "&Beenden" (Alt+F4), answered with Ja (Return).
start "$work/home1"
[ -d "$work/home1/.config/klangora-musik" ] || fail "the program's folder was not created"
xdotool key alt+F4
question=$(timeout 20 xdotool search --sync --all --onlyvisible --pid "$program_pid" --name '^Frage' | head -1)
xdotool windowfocus --sync "$question"
xdotool key Return
expect_end "Beenden"
expect_profile "$work/home1" "Beenden"
expect_four_files "Beenden"

# TERM while the quit question waits for its answer.
start "$work/home2"
xdotool key alt+F4
timeout 20 xdotool search --sync --all --onlyvisible --pid "$program_pid" --name '^Frage' >/dev/null
kill -TERM "$program_pid"
expect_end "TERM during the question"
expect_profile "$work/home2" "TERM during the question"
expect_four_files "TERM during the question"

# TERM while the shown card is edited (F2) and its title changed: nothing is saved.
start "$work/home3"
xdotool key F2
xdotool type --delay 20 "Geaendert"
kill -TERM "$program_pid"
expect_end "TERM during card entry"
expect_profile "$work/home3" "TERM during card entry"
expect_four_files "TERM during card entry"
# TERM after a new card (F4, a title, Return for OK), with the replaced index kept as the spare:
# the spare goes with the lock, the new card stays.
start "$work/home4"
xdotool key F4
xdotool type --delay 20 "Zugabe"
xdotool key Return
for _ in $(seq 100); do [ -e "$work/data/jazz.IDX.~spare" ] && break; sleep 0.1; done
[ -e "$work/data/jazz.IDX.~spare" ] || fail "the new card left no spare index"
kill -TERM "$program_pid"
expect_end "TERM after a new card"
expect_profile "$work/home4" "TERM after a new card"
[ "$(ls -A "$work/data" | sort | tr '\n' ' ')" = "jazz.DAT jazz.IDX jazz.MUS jazz.TAG " ] ||
  fail "TERM after a new card: the database folder holds $(ls -A "$work/data" | tr '\n' ' ')"
"$build_dir/musik" info "$work/data/jazz.MUS" | grep -qx 'Karten: 3' || fail "TERM after a new card: the new card is lost"
echo "desktop session ok"
