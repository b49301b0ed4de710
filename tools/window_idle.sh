#!/bin/sh
# Measures kapwin idle on the main menu in a virtual display: the share of a core it uses over 5 s once
# the menu's entrance is over, then how long it takes to exit after the window is closed. Needs xvfb-run and xdotool.
#   tools/window_idle.sh [path/to/kapwin]
set -eu
KAPWIN=${1:-build/default/app/kapwin}
PROFILE=$(mktemp -u)
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    "$0" --profile "$1" >/dev/null 2>&1 &
    pid=$!
    win=$(xdotool search --sync --name Kapwin | head -1)
    sleep 3                                   # the entrance of the menu takes 1.5 s
    ticks() { awk "{print \$14 + \$15}" /proc/$pid/stat; }
    hz=$(getconf CLK_TCK)
    t0=$(ticks); s0=$(date +%s.%N)
    sleep 5
    t1=$(ticks); s1=$(date +%s.%N)
    echo "idle: $(echo "($t1 - $t0) / $hz / ($s1 - $s0) * 100" | bc -l | xargs printf "%.1f")% of a core"
    q0=$(date +%s.%N)
    kill -TERM $pid
    wait $pid || true
    q1=$(date +%s.%N)
    echo "quit: $(echo "$q1 - $q0" | bc -l | xargs printf "%.2f") s from the close to the exit"
' "$KAPWIN" "$PROFILE"
rm -f "$PROFILE" "$PROFILE-wal" "$PROFILE-shm"
