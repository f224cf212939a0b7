#!/bin/sh
# Builds the Debian package from the build under test with CPack, unpacks it
# and checks its control data (dependencies from the linked libraries) and
# that the unpacked game runs with the packaged assets.
# Usage: package_deb.sh PLAZORA_BINARY BUILD_DIR
set -eu
binary=${1:?usage: package_deb.sh PLAZORA_BINARY BUILD_DIR}
build=${2:?usage: package_deb.sh PLAZORA_BINARY BUILD_DIR}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/plazora-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The package is made in the scratch folder; the build itself is only
# checked to be up to date, never rebuilt in another configuration.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack did not build the package"
fi
set -- "$scratch"/out/plazora_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one plazora_*.deb, found: $*"
deb=$1

field() {
    dpkg-deb -f "$deb" "$1"
}
version=$("$binary" --version)
[ "$(field Package)" = plazora ] || fail "package name $(field Package)"
[ "plazora $(field Version)" = "$version" ] ||
    fail "package version $(field Version), the game says $version"
# The games section is for the games layout (/usr/games) only.
case $(field Section) in
    games) [ -n "$(dpkg-deb -c "$deb" | grep ' ./usr/games/plazora$')" ] ||
        fail "section games without /usr/games/plazora" ;;
    misc) ;;
    *) fail "section $(field Section)" ;;
esac
case $(field Maintainer) in
    *example.org* | *example.com* | '') fail "placeholder maintainer $(field Maintainer)" ;;
    *' <'*@*'>') ;;
    *) fail "maintainer without an address: $(field Maintainer)" ;;
esac
depends=$(field Depends)
depends_on() {
    case ", $depends," in
        *", $1 "* | *", $1,"*) ;;
        *) fail "Depends lacks $1 ($2): $depends" ;;
    esac
}
depends_on fonts-dejavu-core "the interface font"
depends_on libsqlite3-0 "the save file"

# Every library the packaged binary links (SDL2, OpenAL, curl... as far as
# the game uses them) must come with the package that provides it here.
dpkg-deb -x "$deb" "$scratch/root"
game=$(find "$scratch/root/usr" -path '*/bin/plazora' -o -path '*/games/plazora' | head -n 1)
[ -n "$game" ] || fail "no plazora binary in the package"
needed=$(readelf -d "$game" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "cannot read the libraries the packaged binary links"
for soname in $needed; do
    library=$(ldconfig -p | awk -v soname="$soname" '$1 == soname { print $NF; exit }')
    [ -n "$library" ] || fail "$soname is not installed on this machine"
    owner=$(dpkg -S "$library" 2>/dev/null || dpkg -S "$(realpath "$library")" 2>/dev/null) ||
        fail "no Debian package owns $library"
    depends_on "${owner%%:*}" "$soname"
done

for file in usr/share/doc/plazora/copyright usr/share/doc/plazora/changelog.gz \
    usr/share/icons/hicolor/scalable/apps/io.github.plazora.Plazora.svg \
    usr/share/applications/io.github.plazora.Plazora.desktop \
    usr/share/metainfo/io.github.plazora.Plazora.metainfo.xml \
    usr/share/icons/hicolor/256x256/apps/io.github.plazora.Plazora.png \
    usr/share/man/man6/plazora.6.gz; do
    [ -f "$scratch/root/$file" ] || fail "$file is not in the package"
done

cd "$scratch"
unset PLAZORA_ASSETS
export HOME="$scratch/home"
if ! out=$(printf 'wait 0.5\ndump\nquit\n' |
    "$game" --headless --script - --data-dir "$scratch/data" 2>"$scratch/err"); then
    cat "$scratch/err" >&2
    fail "the packaged game did not run"
fi
case $out in
    '{'*'"sharedGameData":{'*'}') ;;
    *) fail "the packaged game's dump does not show its game data: $out" ;;
esac
# Debian's own checker finds no error and no warning in the package. The
# maintainer is whoever built it (DEBFULLNAME/DEBEMAIL, else the build's
# account); a test machine's account has no real mail host, so only the
# tags about that address are left to the one who publishes the package.
if ! lintian --fail-on error,warning \
    --suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog,root-in-contact \
    "$deb" >"$scratch/lintian.log" 2>&1; then
    cat "$scratch/lintian.log" >&2
    fail "lintian reports problems in the package"
fi
echo "package_deb: ok ($(basename "$deb"), Depends: $depends)"
