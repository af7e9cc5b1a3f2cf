#!/usr/bin/env bash
# Plays the real program in a real X window: starts it under Xvfb, confirms the welcome
# message, waits for the first download to show in the file panel, ends it with Escape and
# checks the exit status and that results.bin holds its old entry unchanged followed by exactly
# the game's record.
# Usage: playGame.sh <korvelin binary> <source dir> [screenshot.png]
set -euo pipefail
bin=$(realpath "$1")
src=$(realpath "$2")
shot=${3:+$(realpath -m "$3")}
here=$(dirname "$(realpath "$0")")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$src/res" "$work/res"
# One earlier entry, so the test sees that it is kept and the game's record is added after it.
/usr/bin/python3 "$here/scoreFile.py" seed "$work/results.bin"

export KORVELIN_BIN=$bin KORVELIN_WORK=$work KORVELIN_SHOT=$shot KORVELIN_HERE=$here
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
xvfb-run -a -s "-screen 0 1400x800x24" bash "$here/playInX.sh"
/usr/bin/python3 "$here/scoreFile.py" check "$work/results.bin"
echo "end-to-end run passed"
