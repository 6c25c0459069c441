#!/usr/bin/env bash
# A zoom or animate run shared among the tasks of a Slurm array job: each task renders
# its own range of frames, all of them into the folder the job was submitted from.
#   sbatch --array=0-3 examples/slurm_zoom.sh zoom.par 60
# (4 tasks of 15 frames each; PARAMETER_FILE and FRAMES as in the file). A task that
# is run again skips the frames already there, so resubmitting finishes a stopped run.
#SBATCH --job-name=kelmora
#SBATCH --cpus-per-task=8
#SBATCH --output=kelmora-%A_%a.log
set -euo pipefail
par=${1:?usage: slurm_zoom.sh PARAMETER_FILE FRAMES}
frames=${2:?usage: slurm_zoom.sh PARAMETER_FILE FRAMES}
tasks=${SLURM_ARRAY_TASK_COUNT:?submit this as an array job (sbatch --array=...)}
index=$(( SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0} ))

per=$(( (frames + tasks - 1) / tasks ))
first=$(( index * per ))
last=$(( first + per - 1 ))
(( last < frames )) || last=$(( frames - 1 ))
(( first <= last )) || exit 0  # more tasks than frames

exec "${KELMORA:-kelmora}" --quiet --no-clobber --threads "${SLURM_CPUS_PER_TASK:-1}" --frames "$first-$last" "$par"
