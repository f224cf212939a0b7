#!/bin/sh
# A windowed start without the game's assets: the fatal message shows in a
# message box (SDL draws it with the X core fonts of xfonts-base), the box
# closes with Return, and the game then ends with exit code 2 and the same
# message in its log file.
# Usage: fatal_message_box.sh PLAZORA_BINARY BUILD_DIR
set -eu
binary=${1:?usage: fatal_message_box.sh PLAZORA_BINARY BUILD_DIR}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if [ "${2:-}" != --on-display ]; then
    exec xvfb-run -a -s '-screen 0 1024x768x24' sh "$0" "$binary" --on-display
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/plazora-box.XXXXXX")
game=""
cleanup() {
    [ -z "$game" ] || kill "$game" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
PLAZORA_ASSETS=$scratch/no-assets XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state \
    ALSOFT_DRIVERS=null "$binary" --windowed --data-dir "$scratch/data" \
    >"$scratch/out" 2>"$scratch/err" &
game=$!

# The box is a top-level window titled as the game; wait for it (a real
# event, 60 s at most).
box=""
tries=0
while [ -z "$box" ]; do
    box=$(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Plazora": .*/\1/p' | head -n 1)
    if [ -z "$box" ]; then
        kill -0 "$game" 2>/dev/null || fail "the game ended without a message box: $(cat "$scratch/err")"
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || fail "no message box within 60 s"
        sleep 0.1
    fi
done
xwininfo -id "$box" | grep -q 'Map State: IsViewable' || fail "the message box is not shown"

# Return presses the box's only button; the game must then end on its own.
xdotool windowfocus --sync "$box" key --window "$box" Return
status=""
tries=0
while kill -0 "$game" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || fail "the game still runs 30 s after its message box was closed"
    sleep 0.1
done
status=0
wait "$game" || status=$?
game=""
[ "$status" -eq 2 ] || fail "exit code $status after the message box, expected 2"
grep -q "cannot find the game's assets" "$scratch/err" ||
    fail "standard error does not say what is missing: $(cat "$scratch/err")"
set -- "$scratch"/state/plazora/*.log
[ -f "$1" ] || fail "no log file under $scratch/state/plazora"
grep -q "cannot find the game's assets" "$@" || fail "the log does not say what is missing: $(cat "$@")"
echo "fatal_message_box: ok"
