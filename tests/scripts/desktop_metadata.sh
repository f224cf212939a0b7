#!/bin/sh
# Validates what software centres and desktops read: the launcher and the
# AppStream metadata with their own validators, and the manual page, which
# must be well-formed roff and describe every option `plazora --help` lists.
# Usage: desktop_metadata.sh PLAZORA_BINARY [BUILD_DIR]
set -eu
binary=${1:?usage: desktop_metadata.sh PLAZORA_BINARY [BUILD_DIR]}
source=$(cd "$(dirname "$0")/../.." && pwd)
app=io.github.plazora.Plazora
desktop=$source/data/$app.desktop
metainfo=$source/data/$app.metainfo.xml
manual=$source/docs/plazora.6
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
grep -qx "Icon=$app" "$desktop" || fail "the launcher's icon is not $app"

# A new version needs its release entry; the newest comes first.
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "plazora $release" = "$("$binary" --version)" ] ||
    fail "the newest release in the metadata is $release, the game is $("$binary" --version)"

# Every screenshot the metadata names is in the repository, as a PNG.
shots=$(sed -n 's|.*<image[^>]*>[^<]*/main/\(docs/screenshots/[^<]*\)</image>.*|\1|p' "$metainfo")
[ -n "$shots" ] || fail "the metadata names no screenshot from docs/screenshots"
for shot in $shots; do
    [ "$(od -An -tx1 -N4 "$source/$shot" 2>/dev/null | tr -d ' ')" = 89504e47 ] ||
        fail "$shot is missing or not a PNG"
done

warnings=$(groff -man -ww -z "$manual" 2>&1) || fail "groff cannot read $manual"
[ -z "$warnings" ] || fail "groff warns about $manual: $warnings"
options=$("$binary" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "plazora --help lists no options"
for option in $options; do
    # Roff writes each hyphen of an option as \-.
    grep -qF -- "$(printf '%s' "$option" | sed 's/-/\\-/g')" "$manual" ||
        fail "the manual page does not describe $option"
done
echo "desktop_metadata: ok ($(printf '%s\n' "$options" | wc -l) options in the manual)"
