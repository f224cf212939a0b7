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
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
for language in $(grep -v '^#' "$source/po/LINGUAS"); do
    for key in GenericName Comment Keywords; do
        grep -q "^$key\[$language\]=" "$desktop" || fail "$desktop has no $key[$language]"
    done
    grep -q "<summary xml:lang=\"$language\">" "$metainfo" ||
        fail "$metainfo has no summary in $language"
done
echo "translated data files: ok"
