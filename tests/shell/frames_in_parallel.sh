#!/usr/bin/env bash
# A 24-frame zoom run split into 4 ranges rendered at once by GNU parallel, and again by
# the Slurm example's 4 tasks: every frame is byte for byte the frame of one whole run.
set -euo pipefail
kelmora=$1
top=$2
command -v parallel > /dev/null || { echo "GNU parallel missing (scripts/setup.sh installs parallel)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir whole split slurm
cat > whole/z.par <<'PAR'
mode: zoom
file: z
frames: 24
zoom steps: geometric
width: 61
height: 47
iterations: 500
x1: -2.0
x2: 1.0
y1: -1.125
y2: 1.125
event horizon: 4
event horizon destination: 16
fraxmin_d: -0.7440
fraxmax_d: -0.7430
fraymin_d: 0.1315
fraymax_d: 0.1322
PAR
cp whole/z.par split/
cp whole/z.par slurm/
(cd whole && "$kelmora" --quiet z.par > out.txt)
[ "$(ls whole/z*.pcx | wc -l)" = 24 ] || { echo "the whole run did not write 24 frames"; ls whole; exit 1; }

(cd split && parallel --will-cite "$kelmora" --quiet --frames {} z.par '>' out{#}.txt ::: 0-5 6-11 12-17 18-23)
for range in 0-5 6-11 12-17 18-23; do
  grep -q "days, frames $range of 24\$" split/out*.txt || { echo "no total line for frames $range"; cat split/out*.txt; exit 1; }
done

for task in 0 1 2 3; do
  (cd slurm && SLURM_ARRAY_TASK_COUNT=4 SLURM_ARRAY_TASK_ID=$task KELMORA="$kelmora" \
     bash "$top/examples/slurm_zoom.sh" z.par 24 > task$task.txt)
done

for k in $(seq -f '%04g' 0 23); do
  cmp whole/z$k.pcx split/z$k.pcx || { echo "frame $k of the parallel split differs"; exit 1; }
  cmp whole/z$k.pcx slurm/z$k.pcx || { echo "frame $k of the Slurm tasks differs"; exit 1; }
done
[ "$(ls split/*.pcx | wc -l)" = 24 ] && [ "$(ls slurm/*.pcx | wc -l)" = 24 ]
echo "24 frames in 4 ranges, by GNU parallel and by Slurm tasks, equal the whole run's"
