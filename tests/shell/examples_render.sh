#!/usr/bin/env bash
# The disk examples render as the README says, from a copy of the project's folders:
# examples/*.par and the zoom video's 60 geometric frames, ending at the destination.
set -euo pipefail
kelmora=$1
top=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$top/examples" "$top/data" "$work/"
cd "$work"
"$kelmora" --quiet 'examples/*.par' examples/video/zoom_video.par < /dev/null > out.txt 2> err.txt \
  || { cat out.txt err.txt; exit 1; }
[ ! -s err.txt ] || { echo "warnings:"; cat err.txt; exit 1; }
for f in mandel.pcx z0000.pcx z0002.pcx jul0000.pcx jul0003.pcx v0000.pcx v0059.pcx; do
  [ -f "$f" ] || { echo "no $f"; cat out.txt; exit 1; }
done
[ "$(ls v*.pcx | wc -l)" = 60 ]
echo "every disk example rendered"
