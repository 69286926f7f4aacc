# Timing the archive benchmarks share; sourced by bench/zip_*_bench.sh.
#
#   time_us COMMAND...        wall time in microseconds of one run, output discarded
#   keep_best KEY T           best[KEY] becomes T where T is lower (or the first)
#   measure KEY COMMAND...    one run into an empty folder: "DEST" in the command
#                             is $work/dest, made fresh; with sync_first=1 the
#                             dirty pages of the run before are written back first
#   ms T, ratio P Z           T microseconds as milliseconds; P / Z

declare -A best
sync_first=${sync_first:-0}

time_us() {
  local start=${EPOCHREALTIME/./}
  "$@" </dev/null >/dev/null 2>&1
  local end=${EPOCHREALTIME/./}
  echo $((end - start))
}

keep_best() {
  if [ -z "${best[$1]:-}" ] || [ "$2" -lt "${best[$1]}" ]; then best[$1]=$2; fi
}

measure() {
  local key=$1
  shift
  rm -rf "$work/dest"
  mkdir "$work/dest"
  if [ "$sync_first" = 1 ]; then sync; fi
  local args=("${@//DEST/$work/dest}")
  keep_best "$key" "$(time_us "${args[@]}")"
}

ms() { awk -v t="$1" 'BEGIN { printf "%8.1f ms", t / 1000 }'; }
ratio() { awk -v p="$1" -v z="$2" 'BEGIN { printf "%5.2f", p / z }'; }
