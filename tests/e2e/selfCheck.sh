#!/usr/bin/env bash
# Runs "korvelin testing" in a scratch directory holding res/ and compares its report,
# without the diagnostic lines of the classes it exercises, and its exit status.
set -euo pipefail
bin=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$src/res" "$work/res"
cd "$work"
status=0
"$bin" testing extra arguments > report.txt || status=$?
grep -E '^(Korvelin testing started\.\.\.|Testing [a-zA-Z]+(:| \[OK\]| \[FAILED\]))?$' report.txt > verdicts.txt || true
cat > expected.txt <<'REPORT'
Korvelin testing started...
Testing antivirusManager:
Testing antivirusManager [OK]

Testing disk:
Testing disk [OK]

Testing file:
Testing file [OK]

Testing folder:
Testing folder [OK]

Testing filemanager:
Testing filemanager [OK]

Testing virus:
Testing virus [OK]
REPORT
if ! diff -u expected.txt verdicts.txt; then
    cat report.txt
    exit 1
fi
[ "$status" = 0 ] || { echo "exit status $status"; exit 1; }
# The lines between a heading and its verdict are the classes' own diagnostics.
grep -q '^virus file added, active 0$' report.txt
grep -q '^Error while creating text\.$' report.txt
echo "self-check report as expected"
