#!/usr/bin/env bash
# Runs inside xvfb-run; see playGame.sh.
set -euo pipefail
cd "$KORVELIN_WORK"
"$KORVELIN_BIN" > korvelin.log 2>&1 &
pid=$!
fail() {
    echo "$1"
    kill "$pid" 2>/dev/null || true
    cat korvelin.log
    exit 1
}
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Korvelin$' | head -n 1) || fail "no window appeared"
snap() { import -window "$win" "$1"; }
find() { /usr/bin/python3 "$KORVELIN_HERE/findOnScreen.py" "$@"; }

sleep 1
snap screen.png
option=$(find welcome-option screen.png) || fail "the welcome option is not on screen"
xdotool mousemove --window "$win" $option click --window "$win" 1

# The first download arrives 5 s of running game after the welcome message is confirmed.
for _ in $(seq 1 40); do
    sleep 0.5
    snap screen.png
    if find first-download screen.png >/dev/null; then
        break
    fi
done
find first-download screen.png >/dev/null || fail "no download appeared in the file panel"
if [ -n "$KORVELIN_SHOT" ]; then
    cp screen.png "$KORVELIN_SHOT"
fi

xdotool key --window "$win" Escape
for _ in $(seq 1 40); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end on Escape"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status"
grep -q "Game has finished." korvelin.log || fail "the game did not finish in order"
