#!/bin/sh
# Opens kapwin in a virtual display and buys the first hat with the real mouse: Store on the main menu,
# OK on the first visit's currency tutorial, the card's price, then Buy in the purchase popup; checks that
# the host was asked to load the store and to buy the item. Needs xvfb-run and xdotool.
#   tools/store_window_check.sh [path/to/kapwin]
set -eu
KAPWIN=${1:-build/default/app/kapwin}
OUT=$(mktemp)
PROFILE=$(mktemp -u)
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    "$0" --profile "$1" --print-calls > "$2" 2>&1 &
    pid=$!
    win=$(xdotool search --sync --name Kapwin | head -1)
    click() { xdotool mousemove --window "$win" "$1" "$2"; sleep 0.2; xdotool click 1; sleep "$3"; }
    sleep 2                 # the menu entrance takes 1.5 s
    click 360 160 2.5       # Store, 120 right of the centre; the store slides in
    click 240 232 1.2       # OK on the currency tutorial
    click 400 137 1.5       # the first hat card price
    click 240 211 1.5       # Buy
    kill -TERM $pid                          # the window closes as the desktop would close it
    wait $pid
' "$KAPWIN" "$PROFILE" "$OUT"
rm -f "$PROFILE" "$PROFILE-wal" "$PROFILE-shm"
if grep -q "^host: loadMenu shop_menu$" "$OUT" && grep -q "^host: purchaseItem 0 0$" "$OUT"; then
    rm -f "$OUT"
    echo "store window check: the store opened and the hat was bought with real clicks"
else
    cat "$OUT"
    rm -f "$OUT"
    echo "store window check: FAILED" >&2
    exit 1
fi
