#!/usr/bin/env bash
# Builds the benchmark corpus (bench/README.md describes it): about 100 MB of
# large files and 5,000 small files, made up by bench/corpus_gen.py and the
# same, byte for byte, on every machine.
#
#   bench/make_corpus.sh [OUTDIR]             builds it (default OUTDIR: corpus/
#                                             at the top of the tree, outside git)
#   bench/make_corpus.sh --ensure [OUTDIR]    builds it unless OUTDIR already
#                                             holds this corpus (the benchmarks)
#   bench/make_corpus.sh --verify [OUTDIR]    hashes every file again
#   bench/make_corpus.sh --scale S OUTDIR     a corpus S times the size (large
#                                             files' sizes, count of small files)
#
# Building replaces OUTDIR's big/, small/, MANIFEST.txt and archives/ (the
# benchmarks' archives, made from the corpus); nothing else is written.
# OUTDIR/MANIFEST.txt lists the sha256 of every file (sha256sum -c reads it).
# The result is then checked against bench/corpus.sha256 (or, for a scale S,
# bench/corpus-S.sha256 if there is one): the sha256 of every large file and
# of MANIFEST.txt as this script must make them everywhere. A mismatch is an
# error: the generator does not make the same bytes as on other machines.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

mode=build
scale=1
while [ $# -gt 0 ]; do
  case "$1" in
    --ensure | --verify) mode=${1#--} ;;
    --scale)
      scale=${2:?--scale needs a value}
      shift
      ;;
    -h | --help)
      sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'
      exit 0
      ;;
    -*)
      echo "make_corpus.sh: unknown option $1" >&2
      exit 2
      ;;
    *) break ;;
  esac
  shift
done
out=${1:-$here/../corpus}

if [ "$scale" = 1 ]; then
  expected=$here/corpus.sha256
else
  expected=$here/corpus-$scale.sha256
fi

# The expected digest of MANIFEST.txt, or nothing when this scale has none.
expected_manifest() {
  [ -f "$expected" ] && awk '$2 == "MANIFEST.txt" { print $1 }' "$expected"
  return 0
}

check() {
  if [ ! -f "$expected" ]; then
    echo "no $(basename "$expected"): the corpus at scale $scale is not checked" >&2
    return 0
  fi
  if ! (cd "$out" && sha256sum -c --quiet "$expected"); then
    echo "make_corpus.sh: $out differs from bench/$(basename "$expected")" \
      "(the generator did not make the same bytes as everywhere else)" >&2
    return 1
  fi
}

case "$mode" in
  ensure)
    want=$(expected_manifest)
    if [ -n "$want" ] && [ -f "$out/MANIFEST.txt" ] &&
      [ "$(sha256sum <"$out/MANIFEST.txt" | cut -d' ' -f1)" = "$want" ]; then
      exit 0
    fi
    ;;
  verify)
    (cd "$out" && sha256sum -c --quiet MANIFEST.txt)
    check
    echo "$out: every file as listed"
    exit 0
    ;;
esac

echo "building the corpus in $out ..."
nice -n 10 python3 "$here/corpus_gen.py" --scale "$scale" "$out"
check
