#!/usr/bin/env bash
# The installed programs as a user meets them.
#
#   tests/install/install_test.sh BUILD_DIR SOURCE_DIR VERSION
#
# Installs BUILD_DIR (cmake --install) under /usr in a temporary DESTDIR and
# runs the installed dravix and dravix-updater with a temporary HOME and XDG
# folders: the first start copies the sample history into the per-user data
# folder, a user's file there is never replaced, --data-dir refuses folders
# it cannot use without writing anything, and a whole update run in the
# updater's window (under Xvfb, clicked with xdotool, against the sample
# operator site) writes the draw file and its backup into the data folder,
# and a click while another run holds the folder's lock changes nothing.
# The installed tree stays byte for byte as installed. Also validates the
# menu entries, the AppStream file and the man pages as installed, checks
# that every installed command begins with dravix and answers --help,
# --version (VERSION, the project's) and an unknown option without a
# display, and that the licence is GPL-3.0-or-later.
set -uo pipefail

build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
version=$3

work=$(mktemp -d)
chmod 755 "$work" # an unprivileged user runs the programs too
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  echo "FAIL: $*" >&2
  failed=$((failed + 1))
}
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then pass; else fail "$what"; fi
}
# shellcheck source=wait_for.sh
. "$(dirname "$0")/wait_for.sh"
# Every file and folder under a tree with its mode, and every file's hash.
snapshot() {
  (cd "$1" && find . -printf '%p %M\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}

# --- install ---------------------------------------------------------------
root=$work/root
bin=$root/usr/bin
if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install"
  echo "$passed passed, $failed failed"
  exit 1
fi
share=$root/usr/share
for f in bin/dravix bin/dravix-updater bin/dravix-zipx share/dravix/6x52.txt \
  share/applications/org.dravix.Dravix.desktop share/applications/org.dravix.Updater.desktop \
  share/icons/hicolor/scalable/apps/org.dravix.Dravix.svg \
  share/icons/hicolor/scalable/apps/org.dravix.Updater.svg \
  share/icons/hicolor/48x48/apps/org.dravix.Dravix.png \
  share/icons/hicolor/48x48/apps/org.dravix.Updater.png \
  share/metainfo/org.dravix.Dravix.metainfo.xml \
  share/man/man1/dravix.1.gz share/man/man1/dravix-updater.1.gz \
  share/man/man1/dravix-zipx.1.gz \
  share/doc/dravix/copyright share/doc/dravix/changelog.gz; do
  check "installed: /usr/$f" test -s "$root/usr/$f"
done
for game in 5x42 6x52 3x10 20x80; do
  check "sample history of $game installed as it is" \
    cmp -s "$source/samples/$game.txt" "$share/dravix/$game.txt"
done

check "desktop entries validate" desktop-file-validate \
  "$share/applications/org.dravix.Dravix.desktop" "$share/applications/org.dravix.Updater.desktop"
check "AppStream file validates" appstreamcli validate --no-net \
  "$share/metainfo/org.dravix.Dravix.metainfo.xml"
check "AppStream tree validates" appstreamcli validate-tree --no-net "$root"
for page in dravix dravix-updater dravix-zipx; do
  warnings=$(MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  check "man page $page renders without warnings: $warnings" test -z "$warnings"
done

# Every command begins with dravix, and each answers without a display.
for program in "$bin"/*; do
  name=$(basename "$program")
  check "installed command $name begins with dravix" \
    test "$name" = dravix -o "${name#dravix-}" != "$name"
  headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program")
  "${headless[@]}" --help >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  check "$name --help: status 0, got $status" test "$status" -eq 0
  check "$name --help: the usage on standard output" grep -q "^usage: $name " "$work/out.txt"
  check "$name --help: nothing on standard error" test ! -s "$work/err.txt"
  "${headless[@]}" --version >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  check "$name --version: status 0, got $status" test "$status" -eq 0
  check "$name --version: \"$name $version\", said \"$(head -1 "$work/out.txt")\"" \
    test "$(head -1 "$work/out.txt")" = "$name $version"
  check "$name --version: the licence" grep -q "GPL-3.0-or-later" "$work/out.txt"
  "${headless[@]}" --no-such-option >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  check "$name --no-such-option: status 2, got $status" test "$status" -eq 2
  check "$name --no-such-option: nothing on standard output" test ! -s "$work/out.txt"
  check "$name --no-such-option: the usage on standard error" grep -q "^usage: $name " "$work/err.txt"
done
rm -f "$work/out.txt" "$work/err.txt"
check "the AppStream file says GPL-3.0-or-later" \
  grep -q "<project_license>GPL-3.0-or-later</project_license>" \
  "$share/metainfo/org.dravix.Dravix.metainfo.xml"
check "the copyright file says GPL-3+" grep -q "^License: GPL-3+$" "$share/doc/dravix/copyright"

installed=$(snapshot "$root")

# --- a fresh user ----------------------------------------------------------
export HOME=$work/home
export XDG_DATA_HOME=$HOME/.local/share
export XDG_CONFIG_HOME=$HOME/.config
export XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
data=$XDG_DATA_HOME/dravix

# The first start finds nothing and copies the sample history.
"$build/bin/dravix" --export main "$source/samples/6x52.txt" >"$work/expected-main.txt" 2>/dev/null
check "dravix --export main runs" "$bin/dravix" --export main >"$work/main.txt" 2>"$work/main.err"
check "dravix --export main shows the copied sample" cmp -s "$work/expected-main.txt" "$work/main.txt"
check "no message on the first start: $(cat "$work/main.err")" test ! -s "$work/main.err"
for game in 5x42 6x52 3x10 20x80; do
  check "sample history of $game copied into the data folder" \
    cmp -s "$source/samples/$game.txt" "$data/$game.txt"
done
check "data folder has mode 0700" test "$(stat -c %a "$data")" = 700
check "the folders above it too" test "$(stat -c %a "$XDG_DATA_HOME")" = 700

# A user's own file is never replaced, and is what dravix reads.
printf '7 01.01.2027 1 2 3 4 5 6\r\n' >"$data/6x52.txt"
"$bin/dravix" --export main >"$work/main.txt" 2>/dev/null
check "the user's file is kept" test "$(cat "$data/6x52.txt")" = $'7 01.01.2027 1 2 3 4 5 6\r'
check "dravix reads the user's file" grep -q $'^7 \t01.01.2027 \t1 \t2 \t3 \t4 \t5 \t6 ' "$work/main.txt"
cp "$source/samples/6x52.txt" "$data/6x52.txt"

# --data-dir to a folder that cannot be used: a clear message naming its
# full path, status 1, and nothing written anywhere.
printf 'a file\n' >"$work/a-file"
mkdir "$work/locked"
chmod 555 "$work/locked"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fresh=$work/fresh-home
mkdir -p "$fresh"
chmod 777 "$fresh"
before=$(snapshot "$work")
while IFS='|' read -r dir message; do
  status=0
  (cd "$work" && env -u XDG_RUNTIME_DIR HOME="$fresh" XDG_DATA_HOME= "${as_user[@]}" "$bin/dravix" \
    --data-dir "$dir" --export main) >"$work/out.txt" 2>"$work/err.txt" || status=$?
  check "--data-dir $dir: status 1, got $status" test "$status" -eq 1
  check "--data-dir $dir: says \"$message\", said \"$(cat "$work/err.txt")\"" \
    test "$(cat "$work/err.txt")" = "$message"
  check "--data-dir $dir: nothing printed" test ! -s "$work/out.txt"
  rm -f "$work/out.txt" "$work/err.txt"
  check "--data-dir $dir: nothing written" test "$(snapshot "$work")" = "$before"
done <<EOF
missing|Error - data folder $work/missing does not exist!
a-file|Error - data folder $work/a-file is not a folder!
$work/locked/|Error - data folder $work/locked is not writable!
EOF

# --- an update run in the window -------------------------------------------
# The runs below start in a folder without the game's draw file: the first
# writes it, the second keeps it as the backup.
rm -f "$data/5x42.txt"
PYTHONUNBUFFERED=1 "$source/samples/operator/serve.sh" 0 >"$work/serve.log" 2>&1 &
pids+=($!)
port_known() { grep -q 'port [1-9][0-9]*' "$work/serve.log"; }
if ! wait_for 30 port_known; then
  cat "$work/serve.log" >&2
  fail "the sample operator site did not start"
else
  port=$(grep -o 'port [0-9]*' "$work/serve.log" | head -1 | cut -d' ' -f2)
  export DRAVIX_TEST_BIN=$bin DRAVIX_TEST_DATA=$data DRAVIX_TEST_WORK=$work
  export DRAVIX_TEST_URL=http://127.0.0.1:$port/main/
  # In a sanitizer build, the X11 and D-Bus libraries that Qt's xcb platform
  # loads keep allocations to their end; the leak check is for our code,
  # which the other tests run on the offscreen platform.
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 xvfb-run -a -s "-screen 0 1024x768x24" "$source/tests/install/update_run.sh" \
    >"$work/run.log" 2>&1
  status=$?
  cat "$work/run.log"
  check "the update run in the window (see its log above)" test "$status" -eq 0
  check "draw file written into the data folder" test -s "$data/5x42.txt"
  check "its backup too" test -s "$data/5x42.txt.bak"
  check "the backup is the draw file the last run replaced" cmp -s "$work/replaced-5x42.txt" "$data/5x42.txt.bak"
  check "the draw file holds draws of five numbers" \
    grep -Eq '^[0-9]+ [0-9.]+( [0-9]+){5}'$'\r''?$' "$data/5x42.txt"
  check "no archive left behind" test ! -e "$data/temp.zip"
fi

check "nothing written into the installed tree" test "$(snapshot "$root")" = "$installed"

echo "install_test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
