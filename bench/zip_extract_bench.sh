#!/usr/bin/env bash
# Times the ZIP reader (dravix-zipx) against bsdtar and 7-Zip on the same archives,
# in the same run, and prints the ratios (peer time / dravix-zipx time: above 1
# means dravix-zipx is faster).
#
#   bench/zip_extract_bench.sh [RUNS]     best of RUNS runs each (default 5)
#
#   extract  the seven large files (about 100 MB), stored
#   extract  the same, deflated (zlib level 6)
#   extract  the 5,000 small files in their folder tree, stored
#   extract  the same, deflated (zlib level 6)
#   list     a stored archive of 10,000 members
#
# dravix-zipx extracts with its default -j (one member per processor at once); its
# time with -j 1 is printed beside it. The corpus comes from
# bench/make_corpus.sh (bench/README.md) and lives in corpus/ at the top of
# the tree, outside git; it and the archives are built on the first run only
# (again when the generator changes). Runs of the tools are interleaved, and
# every extraction starts in an empty folder; the page cache is warm for all
# of them. dravix-zipx's output (-j 1 and the default) is checked against the
# corpus once.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}

scripts/setup.sh --bench
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target dravix-zipx >/dev/null
zipx=$PWD/build/bin/dravix-zipx

corpus=$PWD/corpus
archives=$corpus/archives
# Rebuilding the corpus also drops the archives made from the old one.
bench/make_corpus.sh --ensure "$corpus"
mkdir -p "$archives"
if [ ! -f "$archives/big.zip" ]; then
  (cd "$corpus/big" && 7zz a -tzip -mx0 "$archives/big.zip" . >/dev/null)
fi
if [ ! -f "$archives/small.zip" ]; then
  (cd "$corpus/small" && 7zz a -tzip -mx0 "$archives/small.zip" . >/dev/null)
fi
# The deflated archives: zlib level 6 through Python's zipfile, members in
# sorted order, files only (the extractors make the folders).
deflate6() {
  local from=$1 to=$2
  python3 - "$from" "$to" <<'PY'
import os, sys, zipfile
root, target = sys.argv[1], sys.argv[2]
names = sorted(os.path.relpath(os.path.join(d, f), root)
               for d, _, files in os.walk(root) for f in files)
with zipfile.ZipFile(target + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    for name in names:
        z.write(os.path.join(root, name), name)
os.replace(target + ".part", target)
PY
}
[ -f "$archives/big-deflate6.zip" ] || deflate6 "$corpus/big" "$archives/big-deflate6.zip"
[ -f "$archives/small-deflate6.zip" ] || deflate6 "$corpus/small" "$archives/small-deflate6.zip"
if [ ! -f "$archives/many.zip" ]; then
  # The 5,000 small files twice, under two folders (hard links, no copies),
  # files only: 10,000 members.
  rm -rf "$corpus/many"
  mkdir -p "$corpus/many"
  cp -al "$corpus/small" "$corpus/many/first"
  cp -al "$corpus/small" "$corpus/many/second"
  (cd "$corpus/many" && find . -type f | sed 's|^\./||' | sort >../many.list &&
    7zz a -tzip -mx0 "$archives/many.zip" @../many.list >/dev/null)
  rm -rf "$corpus/many" "$corpus/many.list"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source bench/timing.sh

report() {
  local title=$1 key=$2
  printf '%-34s dravix-zipx %s   bsdtar %s (x%s)   7zz %s (x%s)' "$title" \
    "$(ms "${best[$key.zipx]}")" \
    "$(ms "${best[$key.bsdtar]}")" "$(ratio "${best[$key.bsdtar]}" "${best[$key.zipx]}")" \
    "$(ms "${best[$key.7zz]}")" "$(ratio "${best[$key.7zz]}" "${best[$key.zipx]}")"
  if [ -n "${best[$key.zipx1]:-}" ]; then
    printf '   dravix-zipx -j 1 %s (bsdtar x%s)' "$(ms "${best[$key.zipx1]}")" \
      "$(ratio "${best[$key.bsdtar]}" "${best[$key.zipx1]}")"
  fi
  printf '\n'
}

# dravix-zipx must give back the corpus exactly before its times mean anything.
check() {
  local archive=$1 original=$2 jobs
  for jobs in 1 "$(nproc)"; do
    rm -rf "$work/dest"
    "$zipx" extract -j "$jobs" "$archive" "$work/dest" >/dev/null
    diff -r "$original" "$work/dest" >/dev/null ||
      { echo "dravix-zipx -j $jobs: output differs for $archive" >&2; exit 1; }
  done
}
check "$archives/big.zip" "$corpus/big"
check "$archives/big-deflate6.zip" "$corpus/big"
check "$archives/small.zip" "$corpus/small"
check "$archives/small-deflate6.zip" "$corpus/small"
[ "$("$zipx" list "$archives/many.zip" | wc -l)" -eq 10000 ] || { echo "many.zip: not 10,000 members" >&2; exit 1; }

for _ in $(seq "$runs"); do
  for archive in big big-deflate6 small small-deflate6; do
    measure "$archive.zipx" "$zipx" extract "$archives/$archive.zip" DEST
    measure "$archive.bsdtar" bsdtar -xf "$archives/$archive.zip" -C DEST
    measure "$archive.7zz" 7zz x -y -oDEST "$archives/$archive.zip"
    measure "$archive.zipx1" "$zipx" extract -j 1 "$archives/$archive.zip" DEST
  done
  measure list.zipx "$zipx" list "$archives/many.zip"
  measure list.bsdtar bsdtar -tf "$archives/many.zip"
  measure list.7zz 7zz l "$archives/many.zip"
done

echo "best of $runs runs; (xN) = peer time / zipx time; zipx -j $(nproc) (its default here)"
report "extract ~100 MB stored, 7 members" big
report "extract ~100 MB deflate -6" big-deflate6
report "extract 5,000 small files, stored" small
report "extract 5,000 small files, deflated" small-deflate6
report "list 10,000 members" list
