#!/usr/bin/env bash
# Frame times of the real game as a two-core machine without a GPU sees them (not a test):
# the program pinned to two cores (QUARRIMO_BENCH_CPUS, 0,1 unless set: pick two others where
# those are busy), the software rasteriser on two threads, 1280x720 offscreen, at midday. Each
# scenario enters the world, resets the figures, plays and prints the game's `timings`; each
# runs ROUNDS times (3 unless given). The six play scenarios keep the default view distance;
# the far ones (far6, far12, far16) set theirs, wait until the view is streamed, then turn, walk,
# edit and teleport, and print each phase's frame times, the resident memory after the walk
# and the longest streaming step of the whole run.
# Usage: bench/frames/frame_times.sh PROGRAM [ROUNDS [SCENARIO...]]
#   (scripts/bench --frames [ROUNDS [SCENARIO...]] builds and runs it)
set -euo pipefail
program=$1
rounds=${2:-3}
shift $(($# < 2 ? $# : 2))
scenarios=("$@")
[[ ${#scenarios[@]} -gt 0 ]] || scenarios=(popup turn walk edit grenades teleports far6 far12 far16)
cpus=${QUARRIMO_BENCH_CPUS:-0,1}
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

# The far view: the distance set once in the world, streamed to its end, then the phases.
for view in 4 6 8 12 16; do
  { enter; close_daily; printf 'setting viewDistance %d\nwait streamed\nframes 60\n' "$view"
    printf 'timings reset\n'
    for i in $(seq 0 359); do printf 'look %d -10\nframes 1\n' $((i * 2)); done
    printf 'timings\ntimings reset\n'
    for i in $(seq 0 359); do printf 'teleport %d.%d 56 8.5\nlook 90 -10\nframes 1\n' \
      $((8 + i / 10)) $((i % 10)); done
    printf 'timings\nteleport 8.5 56 8.5\nframes 30\nlook 0 -30\ntimings reset\n'
    for i in $(seq 0 179); do printf 'break %d %d %d\nframes 2\n' \
      $((8 + i % 7 - 3)) $((49 - i / 50)) $((4 - (i / 7) % 6)); done
    printf 'timings\ntimings reset\n'
    for i in 1 2 3; do printf 'teleport %d 80 %d\nframes 120\n' $((i * 900)) $((i * 600)); done
    printf 'timings\ndump world\n'; } >"$work/far$view.txt"
done

# Runs scenario $1 once; prints its output's lines of figures.
play() {
  local profile
  profile=$(mktemp -d -p "$work")
  taskset -c "$cpus" env LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen "$program" \
    --data-dir "$profile" --window-size 1280x720 --script "$work/$1.txt" 2>/dev/null |
    grep -E '"frameMs"|"maxStreamMs"'
}
# From a `timings` line: "median p99 max", or nothing.
frame_figures() {
  [[ $1 =~ \"frameMs\":\{\"max\":([0-9.]+),\"median\":([0-9.]+),\"p99\":([0-9.]+) ]] &&
    echo "${BASH_REMATCH[2]} ${BASH_REMATCH[3]} ${BASH_REMATCH[1]}"
}

echo "frame times in ms, 1280x720, two cores (taskset -c $cpus, LP_NUM_THREADS=2), $rounds rounds"
printf '%-14s %-26s %-26s %-26s %s\n' scenario 'median (each round)' 'p99 (each round)' \
  'max (each round)' 'resident MB, longest streaming step ms: wall/CPU (each round)'
for s in "${scenarios[@]}"; do
  [[ -f $work/$s.txt ]] || { echo "no scenario $s" >&2; exit 2; }
  phases=(all)
  [[ $s == far* ]] && phases=(turn walk edit teleports)
  declare -A med=() p99=() max=()
  extra=()
  for ((r = 0; r < rounds; ++r)); do
    mapfile -t lines < <(play "$s")
    ((${#lines[@]} >= ${#phases[@]})) || { echo "$s: no frame times in: ${lines[*]}" >&2; exit 1; }
    for k in "${!phases[@]}"; do
      read -r a b c < <(frame_figures "${lines[k]}") ||
        { echo "$s: no frame times in: ${lines[k]}" >&2; exit 1; }
      med[$k]+="$a " p99[$k]+="$b " max[$k]+="$c "
    done
    if [[ $s == far* ]]; then
      [[ ${lines[1]} =~ \"residentMB\":\{[^}]*\"now\":([0-9.]+) ]] && mb=${BASH_REMATCH[1]} || mb=?
      [[ ${lines[-1]} =~ \"maxStreamMs\":([0-9.]+) ]] && st=${BASH_REMATCH[1]} || st=?
      [[ ${lines[-1]} =~ \"maxStreamCpuMs\":([0-9.]+) ]] && cpu=${BASH_REMATCH[1]} || cpu=0
      extra+=("$mb,$(printf '%.2f' "$st")/$(printf '%.2f' "$cpu")")
    fi
  done
  for k in "${!phases[@]}"; do
    name=$s
    [[ ${phases[k]} == all ]] || name="$s ${phases[k]}"
    note=""
    [[ $k == 0 && ${#extra[@]} -gt 0 ]] && note="${extra[*]}"
    printf '%-14s %-26s %-26s %-26s %s\n' "$name" "${med[$k]}" "${p99[$k]}" "${max[$k]}" "$note"
  done
  unset med p99 max
done
