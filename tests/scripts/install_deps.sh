#!/bin/sh
# Checks what scripts/install-deps would install for each use without
# installing anything: to play, the build and the game only (no server, no
# other compiler, no sanitizer, memory checker, virtual display or test
# framework, nor any package that would pull one in); for tests, all of
# that and the test tools. Then checks that the game configures without
# the test frameworks when the tests and benchmarks are off.
# Usage: install_deps.sh PLAZORA_BINARY BUILD_DIR
set -eu
source=$(cd "$(dirname "$0")/../.." && pwd)
deps=$source/scripts/install-deps
scratch=$(mktemp -d "${TMPDIR:-/tmp}/plazora-deps.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$deps" --list play >"$scratch/play" || fail "--list play failed"
"$deps" --list test >"$scratch/test" || fail "--list test failed"
[ -s "$scratch/play" ] || fail "--list play names no package"
grep -qvE '^[a-z0-9][a-z0-9.+-]+$' "$scratch/play" "$scratch/test" &&
    fail "a listed line is not one package name: $(grep -vhE '^[a-z0-9][a-z0-9.+-]+$' "$scratch/play" "$scratch/test")"

# Packages a player's machine should not get from `make play`, by name.
forbidden='^(nginx.*|apache2.*|lighttpd.*|[^l].*-server|clang.*|llvm.*|gcc-[0-9]+|g\+\+-[0-9]+-.*|valgrind|xvfb|xauth|xdotool|googletest|libgtest.*|libgmock.*|libbenchmark.*|lib.*san[0-9]*|libclang-rt.*|lintian|time)$'
# The build's own compiler: g++ and what Debian's g++ is made of.
bad=$(grep -E "$forbidden" "$scratch/play" | grep -vxE 'g\+\+' || true)
[ -z "$bad" ] || fail "--list play names test tools: $bad"
for tool in g++ cmake pkg-config libsdl2-dev fonts-dejavu-core; do
    grep -qxF "$tool" "$scratch/play" || fail "--list play lacks $tool"
done

# Nor through their dependencies: the play packages' whole dependency
# closure holds no server and no test tool. (g++ brings its sanitizer
# runtime libraries and Mesa its LLVM library: those are libraries of the
# build's compiler and the driver, not tools, so only names outside lib*
# and the test frameworks' libraries are checked here.)
# shellcheck disable=SC2046
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $(cat "$scratch/play") 2>/dev/null |
    sed -n 's/^<\{0,1\}\([a-z0-9][a-z0-9.+:-]*\)>\{0,1\}$/\1/p' | sed 's/:.*//' | sort -u >"$scratch/closure"
[ "$(wc -l <"$scratch/closure")" -gt "$(wc -l <"$scratch/play")" ] ||
    fail "apt-cache gives no dependencies of the play packages"
pulled=$(grep -E '^(nginx.*|apache2.*|lighttpd.*|[^l].*-server|clang.*|valgrind|xvfb|xdotool|googletest|libgtest.*|libgmock.*|libbenchmark.*)$' "$scratch/closure" || true)
[ -z "$pulled" ] || fail "the play packages pull in: $pulled"

# Test: a superset of play with the suite's tools.
missing=$(sort "$scratch/play" | comm -23 - "$(sort "$scratch/test" >"$scratch/test.sorted" && echo "$scratch/test.sorted")")
[ -z "$missing" ] || fail "--list test lacks play packages: $missing"
for tool in libgtest-dev libbenchmark-dev nginx xvfb xdotool valgrind clang lintian appstream; do
    grep -qxF "$tool" "$scratch/test" || fail "--list test lacks $tool"
done
dupes=$(sort "$scratch/test" | uniq -d)
[ -z "$dupes" ] || fail "--list test names packages twice: $dupes"

# Every name is a package this machine's archive knows.
# shellcheck disable=SC2046
apt-cache show --no-all-versions $(cat "$scratch/test") 2>/dev/null |
    sed -n 's/^Package: //p' | sort -u >"$scratch/known"
unknown=$(comm -23 "$scratch/test.sorted" "$scratch/known")
[ -z "$unknown" ] || fail "no Debian package of these names: $unknown"

# A wrong use is refused with the usage, installing nothing.
for args in "--list" "--list demo" "demo" "play test"; do
    status=0
    # shellcheck disable=SC2086
    "$deps" $args >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 2 ] || fail "install-deps $args: exit code $status, expected 2"
    grep -q '^usage:' "$scratch/err" || fail "install-deps $args gives no usage: $(cat "$scratch/err")"
    [ ! -s "$scratch/out" ] || fail "install-deps $args printed: $(cat "$scratch/out")"
done

# The game configures with neither GoogleTest nor Google Benchmark when the
# tests and benchmarks are off, and asking for the tests without GoogleTest
# says what to do.
without="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"
# shellcheck disable=SC2086
cmake -S "$source" -B "$scratch/release" -DCMAKE_BUILD_TYPE=Release -DPLAZORA_BUILD_TESTS=OFF \
    -DPLAZORA_BUILD_BENCH=OFF $without >"$scratch/configure.log" 2>&1 ||
    fail "the release build does not configure without the test frameworks: $(tail -n 20 "$scratch/configure.log")"
status=0
# shellcheck disable=SC2086
cmake -S "$source" -B "$scratch/tests" -DPLAZORA_BUILD_BENCH=OFF $without \
    >"$scratch/configure.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the tests configured without GoogleTest"
grep -q 'needs GoogleTest: install it with .scripts/install-deps' "$scratch/configure.log" ||
    fail "configuring the tests without GoogleTest does not say what to install: $(tail -n 20 "$scratch/configure.log")"
echo "install_deps: ok ($(wc -l <"$scratch/play") packages to play, $(wc -l <"$scratch/test") to test)"
