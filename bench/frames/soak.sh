#!/usr/bin/env bash
# A long session of the real game (not a test): MINUTES of game time (30 unless given) of
# walking over new land, breaking voxels and throwing grenades, in an offscreen window pinned to
# two cores (QUARRIMO_BENCH_CPUS, 0,1 unless set), the software rasteriser on two threads. Every
# WINDOW minutes (5 unless given) it prints that window's frame and CPU (outside rendering)
# times and the resident memory at its end; after the warm-up they should stay flat.
# Usage: bench/frames/soak.sh PROGRAM [MINUTES [WINDOW [WxH]]]
#   (scripts/bench --soak [MINUTES [WINDOW [WxH]]] builds and runs it)
set -euo pipefail
program=$1
minutes=${2:-30}
window=${3:-5}
size=${4:-1280x720}
cpus=${QUARRIMO_BENCH_CPUS:-0,1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One minute of play (3600 frames): a walk of 120 voxels along x over land never seen before,
# back at the level ground by the spawn a voxel broken every other frame (a 10x10x3 block of
# its own each minute), and three grenades thrown there. `$1` is the minute's number.
minute() {
  local m=$1 x bx bz
  x=$((40 + m * 120))
  bx=$((-30 + (m % 6) * 10))
  bz=$((-30 + (m / 6 % 6) * 15))
  printf 'look 90 -10\n'
  for i in $(seq 0 1799); do
    printf 'teleport %d.%d 70 8.5\nframes 1\n' $((x + i / 15)) $(((i % 15) * 2 / 3))
  done
  printf 'teleport %d.5 52 %d.5\nlook 0 -35\n' $((bx + 5)) $((bz - 3))
  for i in $(seq 0 299); do
    printf 'break %d %d %d\nframes 2\n' $((bx + i % 10)) $((49 - i / 100)) $((bz + i / 10 % 10))
  done
  printf 'select 4\nlook 0 -20\n'
  for i in 1 2 3; do printf 'use\nframes 300\n'; done
  printf 'frames 300\n'
}

{
  printf 'frames 1\nwait 8.5\nclick BtnStart\nframes 3\nwait ready\ndaytime 12:00\n'
  printf 'wait 4\nclick DailyRewardPopup/BtnClose\nframes 60\ntimings reset\n'
  for ((m = 0; m < minutes; ++m)); do
    minute "$m"
    if (((m + 1) % window == 0)); then printf 'timings\ntimings reset\n'; fi
  done
} >"$work/soak.txt"

echo "soak: $minutes minutes of game time at $size, windows of $window minutes," \
  "two cores (taskset -c $cpus, LP_NUM_THREADS=2)"
printf '%-8s %-22s %-22s %-12s %s\n' window 'frame ms median/p99' 'cpu ms median/p99' \
  'resident MB' 'meshed chunks, GPU KB'
n=0
taskset -c "$cpus" env LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen "$program" \
  --data-dir "$work/profile" --window-size "$size" --script "$work/soak.txt" 2>/dev/null |
  while IFS= read -r line; do
    [[ $line =~ \"frameMs\":\{\"max\":[0-9.]+,\"median\":([0-9.]+),\"p99\":([0-9.]+) ]] || continue
    f="${BASH_REMATCH[1]}/${BASH_REMATCH[2]}"
    [[ $line =~ \"cpuMs\":\{\"max\":[0-9.]+,\"median\":([0-9.]+),\"p99\":([0-9.]+) ]] &&
      c="${BASH_REMATCH[1]}/${BASH_REMATCH[2]}" || c=?
    [[ $line =~ \"residentMB\":\{[^}]*\"now\":([0-9.]+) ]] && mb=${BASH_REMATCH[1]} || mb=?
    [[ $line =~ \"worldMeshes\":\{\"chunks\":([0-9]+),\"gpuBytes\":([0-9]+) ]] &&
      gpu="${BASH_REMATCH[1]}, $((BASH_REMATCH[2] / 1024))" || gpu=?
    n=$((n + window))
    printf '%-8s %-22s %-22s %-12s %s\n' "${n} min" "$f" "$c" "$mb" "$gpu"
  done
