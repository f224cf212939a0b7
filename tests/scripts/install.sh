#!/bin/sh
# Installs the build into a scratch prefix, as `cmake --install` would for a
# user, and checks what a desktop needs: the game runs from any working
# directory with the installed assets, the launcher, metadata, manual and
# icons are where desktops look, and missing assets give a clear message.
# Usage: install.sh PLAZORA_BINARY BUILD_DIR
set -eu
build=${2:?usage: install.sh PLAZORA_BINARY BUILD_DIR}
app=io.github.plazora.Plazora
scratch=$(mktemp -d "${TMPDIR:-/tmp}/plazora-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if ! cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    fail "cmake --install did not succeed"
fi
# The game names the folders it searched by their real path.
prefix=$(cd "$scratch/prefix" && pwd -P)

for file in bin/plazora share/plazora/SharedData/SharedGameData.json \
    share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
    share/man/man6/plazora.6.gz share/doc/plazora/LICENSE share/doc/plazora/copyright \
    share/icons/hicolor/scalable/apps/$app.svg; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/plazora" ] || fail "bin/plazora is not executable"

# Each icon must be an RGBA PNG (transparent background) of its folder's size.
for size in 16 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    # shellcheck disable=SC2046
    set -- $(od -An -tx1 -N26 "$icon")
    [ "$1$2$3$4" = 89504e47 ] || fail "$icon is not a PNG"
    shift 16
    width=$((0x$1$2$3$4))
    height=$((0x$5$6$7$8))
    [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
        fail "the ${size}x${size} icon is ${width}x${height}"
    [ "${10}" = 06 ] || fail "the ${size}x${size} icon has no alpha channel (colour type ${10})"
done

# The scalable icon must be an SVG a desktop can draw: rsvg-convert (what
# GTK desktops use) renders it to a square picture.
svg=$prefix/share/icons/hicolor/scalable/apps/$app.svg
rsvg-convert -w 64 -h 64 "$svg" -o "$scratch/scalable.png" 2>"$scratch/rsvg.log" ||
    fail "the scalable icon cannot be drawn: $(cat "$scratch/rsvg.log")"
# shellcheck disable=SC2046
set -- $(od -An -tx1 -j16 -N8 "$scratch/scalable.png")
[ "$1$2$3$4$5$6$7$8" = 0000004000000040 ] || fail "the scalable icon drew as $*, not 64x64"

# Run from elsewhere, with nothing pointing at the assets: the binary must
# find them as ../share/plazora by itself.
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
unset PLAZORA_ASSETS
export HOME="$scratch/home"
script='wait 1
dump
quit
'
if ! out=$(printf '%s' "$script" |
    "$prefix/bin/plazora" --headless --script - --data-dir "$scratch/data" 2>"$scratch/err"); then
    cat "$scratch/err" >&2
    fail "the installed game did not run"
fi
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "expected one dump line, got: $out"
case $out in
    '{'*'"sharedGameData":{'*'}') ;;
    *) fail "the dump shows no game data, so the assets were not loaded: $out" ;;
esac
case $out in
    *'"time":1.0'[,}]*) ;;
    *) fail "the dump does not show one second of play: $out" ;;
esac
# And its German catalogue, installed beside the assets.
if ! out=$(printf 'wait 0.5\ndump\nquit\n' |
    "$prefix/bin/plazora" --headless --lang de --script - --data-dir "$scratch/data" 2>"$scratch/err"); then
    cat "$scratch/err" >&2
    fail "the installed game did not run in German"
fi
case $out in
    *'"Neues Spiel"'*'"Beenden"'*) ;;
    *) fail "the main menu is not in German, so the catalogue was not found: $out" ;;
esac

# Without its assets the game stops with exit code 2 and one message that
# names the installed place it looked in.
mv "$prefix/share/plazora" "$prefix/share/plazora-moved"
status=0
printf '%s' "$script" | "$prefix/bin/plazora" --headless --script - --data-dir "$scratch/data" \
    >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 2 ] || fail "exit code $status without assets, expected 2"
[ ! -s "$scratch/out" ] || fail "output without assets: $(cat "$scratch/out")"
[ "$(grep -c '^plazora:' "$scratch/err")" -eq 1 ] ||
    fail "expected one message without assets, got: $(cat "$scratch/err")"
grep -q "^plazora: cannot find the game's assets" "$scratch/err" ||
    fail "the message does not say what is missing: $(cat "$scratch/err")"
grep -qxF "  $prefix/share/plazora" "$scratch/err" ||
    fail "the message does not name $prefix/share/plazora: $(cat "$scratch/err")"
echo "install: ok"
