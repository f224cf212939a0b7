#!/bin/sh
# The package as `make package` makes it: a hardened Release build in
# Debian's games layout (/usr/games, /usr/share/games/plazora), in a tree of
# its own under the build directory (kept, so a second run only rebuilds
# what changed). Installs it into a DESTDIR and checks where everything
# went, runs the installed game headless in German and in a window, then
# packages it and has lintian find no error and no warning, nor the missing
# hardening that is only an info tag.
# Usage: games_layout_release.sh PLAZORA_BINARY BUILD_DIR
set -eu
build=${2:?usage: games_layout_release.sh PLAZORA_BINARY BUILD_DIR}
source=$(cd "$(dirname "$0")/../.." && pwd)
tree=$build/games-layout-release
app=io.github.plazora.Plazora
scratch=$(mktemp -d "${TMPDIR:-/tmp}/plazora-games.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
cached() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}

# The test build's compiler, and its compiler cache if it has one. A
# machine-local identity signs the package: .invalid is a name no mail host
# will ever have (RFC 2606), so nobody's address is made up.
launcher=$(cached CMAKE_CXX_COMPILER_LAUNCHER)
if ! DEBFULLNAME="Plazora package check" DEBEMAIL="package-check@plazora.invalid" \
    cmake -S "$source" -B "$tree" -DCMAKE_BUILD_TYPE=Release \
    -DPLAZORA_BUILD_TESTS=OFF -DPLAZORA_BUILD_BENCH=OFF \
    -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games \
    -DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)" \
    -DCMAKE_C_COMPILER="$(cached CMAKE_C_COMPILER)" \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher" \
    -UPLAZORA_PACKAGE_MAINTAINER >"$scratch/configure.log" 2>&1; then
    cat "$scratch/configure.log" >&2
    fail "the games layout's Release tree does not configure"
fi
if ! cmake --build "$tree" -j 2 --target plazora plazora_packaging_files plazora_translated_data \
    >"$scratch/build.log" 2>&1; then
    tail -n 40 "$scratch/build.log" >&2
    fail "the games layout's Release tree does not build"
fi

root=$scratch/root
if ! DESTDIR=$root cmake --install "$tree" --prefix /usr >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    fail "cmake --install of the games layout did not succeed"
fi
# The game and its assets in the games layout; what desktops read in share/.
for file in usr/games/plazora usr/share/games/plazora/SharedData/SharedGameData.json \
    usr/share/games/plazora/Localization/de.po \
    usr/share/applications/$app.desktop usr/share/metainfo/$app.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$app.svg usr/share/icons/hicolor/128x128/apps/$app.png \
    usr/share/man/man6/plazora.6.gz usr/share/doc/plazora/copyright \
    usr/share/doc/plazora/changelog.gz; do
    [ -f "$root/$file" ] || fail "$file is not installed in the games layout"
done
for folder in usr/bin usr/share/plazora usr/share/games/applications usr/share/games/icons \
    usr/share/games/metainfo; do
    [ ! -e "$root/$folder" ] || fail "the games layout installs $folder"
done

# Run from elsewhere with nothing pointing at the assets: the binary finds
# them, and the German catalogue, as ../share/games/plazora.
game=$root/usr/games/plazora
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
unset PLAZORA_ASSETS
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state"
if ! out=$(printf 'wait 0.5\ndump\nquit\n' |
    "$game" --headless --lang de --script - --data-dir "$scratch/data" 2>"$scratch/err"); then
    cat "$scratch/err" >&2
    fail "the installed game did not run"
fi
case $out in
    '{'*'"sharedGameData":{'*'}') ;;
    *) fail "the dump shows no game data, so the assets were not loaded: $out" ;;
esac
case $out in
    *'"Neues Spiel"'*'"Beenden"'*) ;;
    *) fail "the main menu is not in German, so the catalogue was not found: $out" ;;
esac

# In a window it also finds its icon among the desktop's (share/icons).
if ! printf 'wait 0.2\nquit\n' | ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1024x768x24' \
    "$game" --windowed --script - --data-dir "$scratch/data" >/dev/null 2>"$scratch/err"; then
    cat "$scratch/err" >&2
    fail "the installed game did not run in a window"
fi
! grep -q "no icon" "$scratch/err" || fail "the installed game has no window icon: $(cat "$scratch/err")"

cd "$scratch"
if ! cpack -G DEB --config "$tree/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack did not build the Release package"
fi
set -- "$scratch"/out/plazora_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one plazora_*.deb, found: $*"
deb=$1
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section $(dpkg-deb -f "$deb" Section), not games"
# Nothing suppressed: no error, no warning; and among the info tags none
# saying the hardening is missing.
status=0
lintian --display-info --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q 'hardening-' "$scratch/lintian.log"; then
    cat "$scratch/lintian.log" >&2
    fail "lintian reports problems in the Release package"
fi
echo "games_layout_release: ok ($(basename "$deb"))"
grep -v '^running with root' "$scratch/lintian.log" || true
