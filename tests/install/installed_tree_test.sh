#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks the tree a desktop reads:
# the program, a valid desktop entry, the MIME type of card files (both cases of ".MUS"),
# the icons, valid AppStream metainfo and the manual page, and that the install refreshed
# the caches a double click needs: the MIME cache knows card files, the desktop database
# offers the program for them, and the entry's window class is the running window's.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
source "$(dirname "$0")/x_server.sh"
prefix=$work/prefix

cmake --install "$build_dir" --prefix "$prefix" >/dev/null 2>&1
share=$prefix/share
id=de.klangora.Musik
# Only the prefix's data, as on a desktop that has nothing else installed.
export XDG_DATA_DIRS=$share XDG_DATA_HOME=$work/none XDG_CONFIG_HOME=$work/none XDG_CONFIG_DIRS=$work/none

[ -x "$prefix/bin/musik" ] || fail "no program bin/musik"
desktop=$share/applications/$id.desktop
[ -f "$desktop" ] || fail "no desktop entry"
desktop-file-validate "$desktop" || fail "desktop entry is not valid"
grep -qx 'Exec=musik --desktop %f' "$desktop" || fail "desktop entry does not open a file with musik --desktop"
grep -qx 'MimeType=application/x-klangora-musik;' "$desktop" || fail "desktop entry names no MIME type"

[ -f "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
png=$share/icons/hicolor/48x48/apps/$id.png
[ -f "$png" ] || fail "no 48x48 icon"
# A PNG's header: the signature, then the IHDR chunk with width and height 48.
[ "$(head -c 24 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a0000000d494844520000003000000030" ] ||
  fail "the 48x48 icon is not a 48x48 PNG"
[ -f "$share/icons/hicolor/icon-theme.cache" ] || fail "the install made no icon cache"

[ -f "$share/mime/packages/$id.xml" ] || fail "no MIME type"
# Globs without case-sensitive="true" match any case, so "*.mus" takes "SAMMLUNG.MUS" too.
! grep -q 'case-sensitive="true"' "$share/mime/packages/$id.xml" || fail "the glob is case-sensitive"
# The install ran update-mime-database: the cache tells the type of a card file by its name,
# in either case.
[ -f "$share/mime/mime.cache" ] || fail "the install made no MIME cache"
for name in SAMMLUNG.MUS sammlung.mus; do
  printf '\005Adagio\000\001' >"$work/$name"
  type=$(gio info -a standard::content-type "$work/$name" | sed -n 's/^ *standard::content-type: //p')
  [ "$type" = application/x-klangora-musik ] || fail "the MIME cache gives $name the type '$type'"
done
# The install ran update-desktop-database: the program opens card files.
grep -qx "application/x-klangora-musik=$id.desktop;" "$share/applications/mimeinfo.cache" ||
  fail "the desktop database does not list the program for card files"
# gio reads the desktop files anew in each process; under a loaded machine its first look may
# miss the folder just written, so it is asked up to three times.
default_app() { PATH=$prefix/bin:$PATH gio mime application/x-klangora-musik 2>&1; }
for try in 1 2 3; do
  said=$(default_app)
  grep -q "^Default application .*: $id.desktop$" <<<"$said" && break
  [ "$try" = 3 ] && fail "the desktop does not open card files with the program: $said"
  sleep 0.5
done

metainfo=$share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo"
report=$(appstreamcli validate --pedantic --no-net "$metainfo") || fail "metainfo is not valid: $report"
! grep -q '^[EW]:' <<<"$report" || fail "metainfo has errors or warnings: $report"

man_page=$share/man/man1/musik.1
[ -f "$man_page" ] || fail "no manual page"
shown=$(MANWIDTH=100 man -P cat -l "$man_page" 2>/dev/null) || fail "man cannot show the manual page"
for text in BEZEICHNUNG 'musik - Karteikasten für eine private Musiksammlung' ÜBERSICHT 'check DATEI.MUS' '--desktop'; do
  grep -qF -- "$text" <<<"$shown" || fail "the manual page does not show '$text'"
done

# The window's class (WM_CLASS, read as a dock reads it) is the entry's StartupWMClass.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wm_class" ] || fail "the desktop entry names no window class"
start_x_server
mkdir "$prefix/home"
(cd "$prefix/home" && HOME=$prefix/home exec "$prefix/bin/musik") >/dev/null 2>&1 &
program_pid=$!
window=$(timeout 20 xdotool search --sync --all --onlyvisible --pid "$program_pid" --name 'Klangora Musik' | head -1)
[ -n "$window" ] || fail "the program shows no window"
classes=$(xprop -id "$window" WM_CLASS)
[[ "$classes" == *", \"$wm_class\"" ]] || fail "the window's class is not the entry's '$wm_class': $classes"
echo "installed tree ok"
