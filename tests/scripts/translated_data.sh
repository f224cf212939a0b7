#!/bin/sh
# The launcher entry and the AppStream metadata the build translates from
# po/: valid for their validators, and carrying every shipped language.
# Usage: translated_data.sh PLAZORA_BINARY BUILD_DIR
set -eu
build=${2:?usage: translated_data.sh PLAZORA_BINARY BUILD_DIR}
source=$(cd "$(dirname "$0")/../.." && pwd)
app=io.github.plazora.Plazora
desktop=$build/data/$app.desktop
metainfo=$build/data/$app.metainfo.xml
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ -f "$desktop" ] && [ -f "$metainfo" ] || fail "the build has not translated $app's data files"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
# No error and no warning either (pedantic hints are not warnings).
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli rejects $metainfo: $report"
case $report in
    *'W: '* | *'E: '*) fail "appstreamcli warns about $metainfo: $report" ;;
esac
captions=$(grep -c '<caption>' "$metainfo")
[ "$captions" -gt 0 ] || fail "$metainfo has no screenshot caption"
for language in $(grep -v '^#' "$source/po/LINGUAS"); do
    for key in GenericName Comment Keywords; do
        grep -q "^$key\[$language\]=" "$desktop" || fail "$desktop has no $key[$language]"
    done
    grep -q "<summary xml:lang=\"$language\">" "$metainfo" ||
        fail "$metainfo has no summary in $language"
    # Each screenshot's caption, not only the first.
    translated=$(grep -c "<caption xml:lang=\"$language\">" "$metainfo" || true)
    [ "$translated" -eq "$captions" ] ||
        fail "$metainfo has $translated of its $captions captions in $language"
done
echo "translated data files: ok"
