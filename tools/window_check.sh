#!/bin/sh
# Opens kapwin in a virtual display, clicks the main menu's Settings button with the real mouse and checks
# that the click reached the host ("loadMenu options"). Needs xvfb-run and xdotool.
#   tools/window_check.sh [path/to/kapwin]
set -eu
KAPWIN=${1:-build/default/app/kapwin}
OUT=$(mktemp)
PROFILE=$(mktemp -u)
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    "$0" --profile "$1" --print-calls > "$2" 2>&1 &
    pid=$!
    win=$(xdotool search --sync --name Kapwin | head -1)
    sleep 2                                  # the entrance of the menu takes 1.5 s
    xdotool mousemove --window "$win" 430 40 # Settings sits 50 px from the right edge, 40 px down
    sleep 0.2
    xdotool click 1
    sleep 1
    kill -TERM $pid                          # the window closes as the desktop would close it
    wait $pid
' "$KAPWIN" "$PROFILE" "$OUT"
cat "$OUT"
rm -f "$PROFILE" "$PROFILE-wal" "$PROFILE-shm"
if grep -q "^host: loadMenu options$" "$OUT"; then
    rm -f "$OUT"
    echo "window check: the click on Settings reached the host"
else
    rm -f "$OUT"
    echo "window check: FAILED, no 'loadMenu options'" >&2
    exit 1
fi
