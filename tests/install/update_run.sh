#!/usr/bin/env bash
# Part of install_test.sh, run inside xvfb-run: the installed dravix-updater's
# window, clicked as a user would with xdotool.
#
# Environment: DRAVIX_TEST_BIN (the installed bin folder), DRAVIX_TEST_DATA
# (the per-user data folder), DRAVIX_TEST_WORK (a scratch folder),
# DRAVIX_TEST_URL (the sample operator site's /main/ folder).
#
# 1. A data folder that cannot be used: the message box, then status 1.
# 2. Three runs of the first game ("Orvia 5x42"), the one selected at start:
#    the first writes 5x42.txt; the second, of the same archive, says
#    "Already up to date" in a message box and makes no backup; the third,
#    after 5x42.txt was changed, moves it to 5x42.txt.bak. The file the third
#    run replaced is kept as $DRAVIX_TEST_WORK/replaced-5x42.txt.
# 3. While another run (a cron job) holds the data folder's lock, "Update"
#    waits for it lockWaitSeconds (set to 1 here), then says "Another update
#    of this folder is running" in a message box, and the draw file stays.
# 4. "Close" ends the program with status 0.
set -uo pipefail
export QT_QPA_PLATFORM=xcb
bin=$DRAVIX_TEST_BIN
data=$DRAVIX_TEST_DATA
work=$DRAVIX_TEST_WORK
url=$DRAVIX_TEST_URL

# Places in the window, as designed: the client area starts below the
# 28-pixel caption strip; the buttons are 75 x 25.
update_x=$((152 + 37)) update_y=$((28 + 168 + 12))
close_x=$((400 + 37)) close_y=$((28 + 167 + 12))

status=0
fail() {
  echo "update_run: FAIL: $*" >&2
  status=1
}
# shellcheck source=wait_for.sh
. "$(dirname "$0")/wait_for.sh"
window_of() { # the visible top-level window of a process
  timeout 30 xdotool search --sync --all --onlyvisible --pid "$1" --name '^Updater$' 2>/dev/null | head -1
}
exited() { ! kill -0 "$1" 2>/dev/null; }
stop() { # ends a program that did not end by itself
  exited "$1" || {
    kill "$1"
    wait "$1"
  }
}

# 1. --data-dir to a missing folder.
"$bin/dravix-updater" --data-dir "$work/missing" "$url" 2>"$work/updater-missing.err" &
pid=$!
wid=$(window_of "$pid")
if [ -z "$wid" ]; then
  fail "no message box for a missing --data-dir folder"
else
  xdotool windowfocus --sync "$wid" key Return
fi
if wait_for 30 exited "$pid"; then
  wait "$pid"
  code=$?
  [ "$code" -eq 1 ] || fail "a missing --data-dir folder: status $code, not 1"
else
  fail "the message box did not close"
fi
stop "$pid" 2>/dev/null
expected="Error - data folder $work/missing does not exist!"
[ "$(cat "$work/updater-missing.err")" = "$expected" ] ||
  fail "a missing --data-dir folder said: $(cat "$work/updater-missing.err")"
[ -e "$work/missing" ] && fail "the missing --data-dir folder was made"

# The settings the window reads at start: a short wait for another run.
mkdir -p "$XDG_CONFIG_HOME/dravix"
printf '[limits]\nlockWaitSeconds=1\n' >"$XDG_CONFIG_HOME/dravix/updater.conf"

# 2. Two update runs.
converted() { # the draw file, as the conversion writes it (newest first, five numbers)
  head -1 "$data/5x42.txt" 2>/dev/null | grep -Eq '^[0-9]+ [0-9.]+( [0-9]+){5}'$'\r''?$'
}
"$bin/dravix-updater" "$url" >"$work/updater.log" 2>&1 &
pid=$!
wid=$(window_of "$pid")
if [ -z "$wid" ]; then
  fail "the updater's window did not show"
  stop "$pid"
  exit 1
fi
box_of() { # a second visible window of the updater: a message box
  xdotool search --all --onlyvisible --pid "$pid" --name '^Updater$' 2>/dev/null | grep -vx "$wid" | head -1
}
box=""
found_box() { box=$(box_of) && [ -n "$box" ]; }
no_box() { [ -z "$(box_of)" ]; }
xdotool mousemove --window "$wid" "$update_x" "$update_y" click 1
if wait_for 60 converted; then
  # The run ends right after the file is written; give the window a moment
  # to enable "Update" again.
  sleep 1
  cp "$data/5x42.txt" "$work/first-run-5x42.txt"
  xdotool mousemove --window "$wid" "$update_x" "$update_y" click 1
  if wait_for 30 found_box; then
    xdotool windowfocus --sync "$box" key Return
    wait_for 10 no_box || fail "the box of the second run did not close"
  else
    fail "no \"Already up to date\" box after the second run"
  fi
  [ -e "$data/5x42.txt.bak" ] && fail "the second run, of the same archive, made a backup"
  cmp -s "$work/first-run-5x42.txt" "$data/5x42.txt" || fail "the second run changed the draw file"
  printf '1 01.01.2000 1 2 3 4 5' >"$data/5x42.txt"
  cp "$data/5x42.txt" "$work/replaced-5x42.txt"
  sleep 1
  xdotool mousemove --window "$wid" "$update_x" "$update_y" click 1
  wait_for 60 test -e "$data/5x42.txt.bak" || fail "the third run made no backup"
  replaced() { ! cmp -s "$work/replaced-5x42.txt" "$data/5x42.txt" && converted; }
  wait_for 60 replaced || fail "the third run left no converted draw file"
else
  fail "the first run wrote no draw file into $data"
fi

# 3. Another run holds the folder: the message box, and nothing changes.
if [ -e "$data/5x42.txt" ]; then
  sleep 2 # the second run ends right after its file is written
  cp "$data/5x42.txt" "$work/before-locked-5x42.txt"
  exec 9>"$data/.updater.lock" # this script holds the lock, as a cron run would
  flock 9
  xdotool mousemove --window "$wid" "$update_x" "$update_y" click 1
  if wait_for 30 found_box; then
    xdotool windowfocus --sync "$box" key Return
    wait_for 10 sh -c "! xdotool search --all --onlyvisible --pid $pid --name '^Updater\$' 2>/dev/null | grep -vxq $wid" ||
      fail "the message box under another run's lock did not close"
  else
    fail "no message box while another run held the folder"
  fi
  flock -u 9
  exec 9>&-
  rm -f "$data/.updater.lock"
  cmp -s "$work/before-locked-5x42.txt" "$data/5x42.txt" ||
    fail "the draw file changed while another run held the folder"
  sleep 1
fi

# 4. "Close".
xdotool mousemove --window "$wid" "$close_x" "$close_y" click 1
if wait_for 30 exited "$pid"; then
  wait "$pid"
  code=$?
  [ "$code" -eq 0 ] || fail "the updater ended with status $code"
else
  fail "\"Close\" did not end the updater"
fi
stop "$pid" 2>/dev/null
[ -s "$work/updater.log" ] && echo "updater said: $(cat "$work/updater.log")"
echo "data folder: $(ls "$data" | tr '\n' ' ')"
exit "$status"
