#!/usr/bin/env bash
# Peak resident memory of kelmora reading very large input files, which it reads as
# streams: memory should stay near that of a small file whatever their size.
#   1. a parameter file whose first lines describe a small picture, then "stop", then junk
#   2. the same without "stop": every line is read (all of them comments)
#   3. a small picture whose palette file is huge (only its first 256 lines count)
#
#   usage: bench/big_inputs.sh [KELMORA_BINARY] [MEGABYTES]   (default: build/kelmora 300)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kelmora=$(realpath "${1:-$top/build/kelmora}")
megabytes=${2:-300}
[ -x "$kelmora" ] || { echo "No kelmora binary at $kelmora; build it first." >&2; exit 1; }
command -v /usr/bin/time > /dev/null || { echo "GNU time (/usr/bin/time) is needed for peak memory." >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Writes $megabytes MiB of one repeated line to standard output.
repeat_line() {
    local line=$1 unit="$work/unit"
    : > "$unit"
    for _ in $(seq 1 $((65536 / ${#line}))); do printf '%s\n' "$line" >> "$unit"; done
    local unit_size count
    unit_size=$(stat -c %s "$unit")
    count=$((megabytes * 1048576 / unit_size))
    for _ in $(seq 1 "$count"); do cat "$unit"; done
}

small='mode: disk
width: 64
height: 48'
{ printf '%s\nfile: a.pcx\n' "$small"; echo stop; repeat_line "; $(printf 'x%.0s' $(seq 1 70))"; } > stop.par
{ printf '%s\nfile: b.pcx\n' "$small"; repeat_line "; $(printf 'x%.0s' $(seq 1 70))"; } > comments.par
repeat_line "12 34 56" > huge.map
printf '%s\nfile: c.pcx\npalette: huge.map\n' "$small" > palette.par
printf '%s\nfile: d.pcx\n' "$small" > small.par

echo "kelmora: $kelmora"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) CPUs listed"
printf '%-46s %10s %14s\n' "input" "seconds" "peak memory"
for run in "small.par:a small parameter file" "stop.par:${megabytes} MiB parameter file, stop on line 5" \
           "comments.par:${megabytes} MiB parameter file, all read" "palette.par:${megabytes} MiB palette file"; do
    file=${run%%:*}
    what=${run#*:}
    rm -f ./*.pcx
    /usr/bin/time -f '%e %M' -o time.txt "$kelmora" "$file" < /dev/null > /dev/null
    read -r seconds kib < time.txt
    printf '%-46s %10s %11s MiB\n' "$what" "$seconds" "$((kib / 1024))"
done
