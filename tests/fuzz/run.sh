#!/usr/bin/env bash
# Runs one fuzz target for a bounded time: `run.sh TARGET SECONDS [keep]`. The seeds come
# from tests/fuzz/seeds/NAME. With "keep" (make fuzz) new inputs go to a corpus beside the
# target, kept from run to run; without (the short run in the tests) to a scratch corpus, so
# that the run takes as long as it says. A crash leaves its input in fuzz-artifacts/ beside
# the target (turn it into a fixture of the regular tests) and fails the run. The last line
# says how many inputs ran, and how many a second.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
target=$1
seconds=$2
name=$(basename "$target")
dir=$(cd "$(dirname "$target")" && pwd)
artifacts=$dir/fuzz-artifacts
mkdir -p "$artifacts"
if [[ ${3:-} == keep ]]; then
  corpus=$dir/fuzz-corpus/$name
  mkdir -p "$corpus"
else
  corpus=$(mktemp -d "${TMPDIR:-/tmp}/kelta-corpus.XXXXXX")
  trap 'rm -rf "$corpus"' EXIT
fi
dirs=("$corpus")
[[ -d $here/seeds/$name ]] && dirs+=("$here/seeds/$name")
options=(-max_len=4096)
case $name in
icon_file_fuzz) options=(-max_len=2097152) ;; # files up to 2 MB too
image_decode_fuzz) options=(-max_len=8192) ;;  # room for the seeds of 32 bits a pixel
recording_fuzz) options=(-max_len=32768) ;;    # a short run's records, the intro's pictures in them
esac
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
log=$(mktemp "${TMPDIR:-/tmp}/kelta-fuzz-log.XXXXXX")
status=0
"$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/$name-" "${options[@]}" "${dirs[@]}" 2> >(tee "$log" >&2) ||
  status=$?
wait # for tee to write the last lines
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
rm -f "$log"
echo "== $name: ${runs:-?} executions in $seconds s, ${rate:-?} a second"
exit $status
