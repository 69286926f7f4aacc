#!/usr/bin/env bash
# Times dravix-zipx on one large deflated member with 1, 2 and 4 jobs and its
# default, against bsdtar and 7-Zip, in the same run, and prints the ratios.
#
#   bench/zip_bigmember_bench.sh [RUNS [FOLDER]]   best of RUNS runs each (default 3)
#
# The archive holds one member of 1 GiB, deflated by zlib level 6 (Python's
# zipfile): the corpus's large files again and again, each copy cut, ordered
# and digit-permuted differently (bench/bigmember_gen.py). It is made once in
# FOLDER (default corpus/archives), beside the member's bytes for the check;
# the corpus comes from bench/make_corpus.sh (bench/README.md). dravix-zipx's
# output with -j 1 and -j 4 is checked against those bytes once. Runs of the
# tools are interleaved, each into an empty folder, the page cache warm for
# the archive and the dirty pages of the run before written back first.
# Prints milliseconds, the -j 1 time over the others' (the gain of the
# jobs), and peer time / dravix-zipx time.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
folder=${2:-$PWD/corpus/archives}

scripts/setup.sh --bench
cmake -S . -B build-bench -DDRAVIX_BENCHMARKS=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$(nproc)" --target dravix-zipx >/dev/null
zipx=$PWD/build-bench/bin/dravix-zipx

corpus=$PWD/corpus
bench/make_corpus.sh --ensure "$corpus"
mkdir -p "$folder"
archive=$folder/big-member.zip
reference=$folder/big-member.bin
if [ ! -f "$archive" ] || [ ! -f "$reference" ]; then
  python3 bench/bigmember_gen.py "$corpus/big" "$reference" "$archive"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for jobs in 1 4; do
  rm -rf "$work/dest"
  "$zipx" extract -j "$jobs" "$archive" "$work/dest" >/dev/null
  cmp -s "$reference" "$work/dest/big.bin" ||
    { echo "dravix-zipx -j $jobs: output differs from $reference" >&2; exit 1; }
done

sync_first=1
source bench/timing.sh

cat "$archive" >/dev/null  # into the page cache
for _ in $(seq "$runs"); do
  measure j1 "$zipx" extract -j 1 "$archive" DEST
  measure j2 "$zipx" extract -j 2 "$archive" DEST
  measure j4 "$zipx" extract -j 4 "$archive" DEST
  measure default "$zipx" extract "$archive" DEST
  measure bsdtar bsdtar -xf "$archive" -C DEST
  measure 7zz 7zz x -y -oDEST "$archive"
done
rm -rf "$work/dest"


size=$(stat -c %s "$archive")
echo "one member of 1 GiB, $((size / 1048576)) MiB deflated (zlib -6); best of $runs runs"
printf 'dravix-zipx -j 1       %s\n' "$(ms "${best[j1]}")"
printf 'dravix-zipx -j 2       %s   -j 1 / -j 2 x%s\n' "$(ms "${best[j2]}")" "$(ratio "${best[j1]}" "${best[j2]}")"
printf 'dravix-zipx -j 4       %s   -j 1 / -j 4 x%s\n' "$(ms "${best[j4]}")" "$(ratio "${best[j1]}" "${best[j4]}")"
printf 'dravix-zipx -j %-3s     %s   -j 1 / -j %s x%s (its default here)\n' "$(nproc)" \
  "$(ms "${best[default]}")" "$(nproc)" "$(ratio "${best[j1]}" "${best[default]}")"
for peer in bsdtar 7zz; do
  printf '%-22s %s   /dravix-zipx: x%s (-j 1), x%s (-j 4), x%s (default)\n' "$peer" \
    "$(ms "${best[$peer]}")" "$(ratio "${best[$peer]}" "${best[j1]}")" \
    "$(ratio "${best[$peer]}" "${best[j4]}")" "$(ratio "${best[$peer]}" "${best[default]}")"
done
