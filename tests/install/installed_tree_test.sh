#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks the tree a desktop reads:
# the program, a valid desktop entry, the MIME type of card files (both cases of ".MUS"),
# the icons and valid AppStream metainfo.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
share=$prefix/share
id=de.klangora.Musik

[ -x "$prefix/bin/musik" ] || fail "no program bin/musik"
desktop=$share/applications/$id.desktop
[ -f "$desktop" ] || fail "no desktop entry"
desktop-file-validate "$desktop" || fail "desktop entry is not valid"
grep -qx 'Exec=musik %f' "$desktop" || fail "desktop entry does not open a file with musik"
grep -qx 'MimeType=application/x-klangora-musik;' "$desktop" || fail "desktop entry names no MIME type"

[ -f "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
png=$share/icons/hicolor/48x48/apps/$id.png
[ -f "$png" ] || fail "no 48x48 icon"
# A PNG's header: the signature, then the IHDR chunk with width and height 48.
[ "$(head -c 24 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a0000000d494844520000003000000030" ] ||
  fail "the 48x48 icon is not a 48x48 PNG"

[ -f "$share/mime/packages/$id.xml" ] || fail "no MIME type"
update-mime-database "$share/mime"
grep -q '^application/x-klangora-musik:\*\.mus$' "$share/mime/globs" || fail "the MIME type has no glob *.mus"
# Globs without case-sensitive="true" match any case, so "*.mus" takes "SAMMLUNG.MUS" too.
! grep -q 'case-sensitive="true"' "$share/mime/packages/$id.xml" || fail "the glob is case-sensitive"

metainfo=$share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo"
appstreamcli validate --no-net "$metainfo" || fail "metainfo is not valid"
echo "installed tree ok"
