#!/usr/bin/env bash
# Frame times of the real game as a two-core machine without a GPU sees them (not a test):
# the program pinned to two cores, the software rasteriser on two threads, 1280x720 offscreen,
# the default view distance, at midday. Each scenario enters the world, resets the figures,
# plays and prints the game's `timings`; each runs ROUNDS times (3 unless given).
# Usage: bench/frames/frame_times.sh PROGRAM [ROUNDS]   (scripts/bench --frames builds and runs it)
set -euo pipefail
program=$1
rounds=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

enter() {
  printf 'frames 1\nwait 8.5\nclick BtnStart\nframes 3\nwait ready\ndaytime 12:00\n'
}
close_daily() {
  printf 'wait 4\nclick DailyRewardPopup/BtnClose\nframes 60\n'
}

# The daily reward popup open over the world, as after every start (its backdrop covers all).
{ enter; printf 'frames 120\ntimings reset\nframes 600\ntimings\n'; } >"$work/popup.txt"
# Turning on the spot, two degrees a frame.
{ enter; close_daily; echo 'timings reset'
  for i in $(seq 0 599); do printf 'look %d -15\nframes 1\n' $((i * 2)); done
  echo timings; } >"$work/turn.txt"
# Walking at 6 m/s along x over new land (the player moved each frame, as walking does).
{ enter; close_daily; echo 'timings reset'
  for i in $(seq 0 599); do printf 'teleport %d.%d 56 8.5\nlook 90 -10\nframes 1\n' \
    $((8 + i / 10)) $((i % 10)); done
  echo timings; } >"$work/walk.txt"
# Breaking a voxel every other frame in front of the player.
{ enter; close_daily; printf 'look 0 -30\ntimings reset\n'
  for i in $(seq 0 299); do printf 'break %d %d %d\nframes 2\n' \
    $((8 + i % 7 - 3)) $((49 - i / 50)) $((4 - (i / 7) % 6)); done
  echo timings; } >"$work/edit.txt"
# Grenades thrown every half second.
{ enter; close_daily; printf 'select 4\nlook 0 -20\ntimings reset\n'
  for i in $(seq 1 20); do printf 'use\nframes 30\n'; done
  echo timings; } >"$work/grenades.txt"
# Teleports into land never generated before, every 100 frames.
{ enter; close_daily; echo 'timings reset'
  for i in 1 2 3 4 5 6; do printf 'teleport %d 80 %d\nframes 100\n' $((i * 700)) $((i * 500)); done
  echo timings; } >"$work/teleports.txt"

echo "frame times in ms, 1280x720, two cores (taskset -c 0,1, LP_NUM_THREADS=2), $rounds rounds"
printf '%-10s %-26s %-26s %-26s\n' scenario 'median (each round)' 'p99 (each round)' 'max (each round)'
for s in popup turn walk edit grenades teleports; do
  med=() p99=() max=()
  for ((r = 0; r < rounds; ++r)); do
    profile=$(mktemp -d -p "$work")
    line=$(taskset -c 0,1 env LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen "$program" \
      --data-dir "$profile" --window-size 1280x720 --script "$work/$s.txt" 2>/dev/null |
      grep '"frameMs"')
    [[ $line =~ \"frameMs\":\{\"max\":([0-9.]+),\"median\":([0-9.]+),\"p99\":([0-9.]+) ]] ||
      { echo "$s: no frame times in: $line" >&2; exit 1; }
    max+=("${BASH_REMATCH[1]}") med+=("${BASH_REMATCH[2]}") p99+=("${BASH_REMATCH[3]}")
  done
  printf '%-10s %-26s %-26s %-26s\n' "$s" "${med[*]}" "${p99[*]}" "${max[*]}"
done
