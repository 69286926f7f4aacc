#!/usr/bin/env bash
# Times the ZIP reader (dravix-zipx) against 7-Zip and bsdtar on archives of
# the methods beyond deflate, made from the same files of the bench corpus,
# in the same run, and prints the ratios (peer time / dravix-zipx time: above
# 1 means dravix-zipx is faster).
#
#   bench/zip_methods_bench.sh [RUNS]    best of RUNS runs each (default 5)
#
# The archives, in corpus/archives/methods/ (made on the first run only),
# hold the seven large files of the corpus (about 100 MB):
#   bzip2       7zz -mm=BZip2 (level 5)
#   LZMA        7zz -mm=LZMA (level 5, with an end marker)
#   Deflate64   7zz -mm=Deflate64 (level 5)
#   zstd        the zstd program's frames (zstd -3), headers written here
#   XZ          Python's lzma (preset 6), headers written here
#   AES-256     7zz -mem=AES256 over deflate (level 5), AE-2
# A peer that cannot read a method (its output differs from the corpus, or
# it fails) is named as such and not timed. dravix-zipx extracts with its
# default -j (one member per processor at once); its time with -j 1 is
# printed beside it. dravix-zipx's output (-j 1 and the default) is checked
# against the corpus once. Runs of the tools are interleaved, every
# extraction starts in an empty folder, and the page cache is warm.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}

scripts/setup.sh --bench
command -v zstd >/dev/null || { echo "zip_methods_bench: needs the zstd program (apt-get install zstd)" >&2; exit 1; }
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target dravix-zipx >/dev/null
zipx=$PWD/build/bin/dravix-zipx

corpus=$PWD/corpus
archives=$corpus/archives/methods
bench/make_corpus.sh --ensure "$corpus"
mkdir -p "$archives"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
password=bench-password
printf '%s\n' "$password" >"$work/password"

seven() {  # seven NAME 7ZZ-OPTIONS...
  local name=$1
  shift
  [ -f "$archives/$name.zip" ] ||
    (cd "$corpus/big" && 7zz a -tzip "$@" "$archives/$name.zip.part" . >/dev/null &&
      mv "$archives/$name.zip.part" "$archives/$name.zip")
}
seven bzip2 -mm=BZip2 -mx5
seven lzma -mm=LZMA -mx5
seven deflate64 -mm=Deflate64 -mx5
seven aes256 -mm=Deflate -mx5 -mem=AES256 "-p$password"
# zstd (93) and XZ (95): no common tool writes them into a ZIP archive, so
# the members' data come from their encoders and the headers from here.
handmade() {  # handmade NAME METHOD
  [ -f "$archives/$1.zip" ] || python3 - "$corpus/big" "$archives/$1.zip" "$2" <<'PY'
import lzma, os, struct, subprocess, sys, zlib
root, target, method = sys.argv[1], sys.argv[2], int(sys.argv[3])
out, central, count = bytearray(), bytearray(), 0
stamp = (0, (2024 - 1980) << 9 | 1 << 5 | 1)
for name in sorted(os.listdir(root)):
    data = open(os.path.join(root, name), "rb").read()
    if method == 93:
        packed = subprocess.run(["zstd", "-3", "-c", "-q"], input=data, check=True,
                                stdout=subprocess.PIPE).stdout
    else:
        packed = lzma.compress(data, format=lzma.FORMAT_XZ, preset=6)
    crc, offset, raw = zlib.crc32(data), len(out), name.encode()
    out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, 0, method, *stamp, crc, len(packed),
                       len(data), len(raw), 0) + raw + packed
    central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 63 | 3 << 8, 63, 0, method,
                           *stamp, crc, len(packed), len(data), len(raw), 0, 0, 0, 0,
                           0o100644 << 16, offset) + raw
    count += 1
end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(central), len(out), 0)
open(target + ".part", "wb").write(out + central + end)
os.replace(target + ".part", target)
PY
}
handmade zstd 93
handmade xz 95

names=(bzip2 lzma deflate64 zstd xz aes256)
declare -A title=([bzip2]="bzip2 (12)" [lzma]="LZMA (14)" [deflate64]="Deflate64 (9)"
  [zstd]="zstd (93)" [xz]="XZ (95)" [aes256]="AES-256 over deflate")

# The command of a tool extracting an archive into $work/dest, in cmd.
command_of() {  # command_of TOOL NAME
  local archive=$archives/$2.zip dest=$work/dest
  case $1 in
    zipx) cmd=("$zipx" extract --password-file "$work/password" "$archive" "$dest") ;;
    zipx1) cmd=("$zipx" extract -j 1 --password-file "$work/password" "$archive" "$dest") ;;
    7zz) cmd=(7zz x -y "-p$password" "-o$dest" "$archive") ;;
    bsdtar) cmd=(bsdtar -x --passphrase "$password" -f "$archive" -C "$dest") ;;
  esac
  rm -rf "$dest"
  mkdir "$dest"
}

# Whether a tool gives back the corpus from the archive.
reads() {  # reads TOOL NAME
  command_of "$1" "$2"
  "${cmd[@]}" </dev/null >/dev/null 2>&1 && diff -r "$corpus/big" "$work/dest" >/dev/null
}

source bench/timing.sh
declare -A can
for name in "${names[@]}"; do
  reads zipx "$name" && reads zipx1 "$name" ||
    { echo "dravix-zipx: output differs for $name.zip" >&2; exit 1; }
  for tool in 7zz bsdtar; do
    if reads "$tool" "$name"; then can[$tool.$name]=1; fi
  done
done

measure_tool() {  # measure_tool TOOL NAME
  command_of "$1" "$2"
  local key=$1.$2
  keep_best "$key" "$(time_us "${cmd[@]}")"
}

for _ in $(seq "$runs"); do
  for name in "${names[@]}"; do
    measure_tool zipx "$name"
    for tool in 7zz bsdtar; do
      [ -z "${can[$tool.$name]:-}" ] || measure_tool "$tool" "$name"
    done
    measure_tool zipx1 "$name"
  done
done

peer() {  # peer TOOL NAME
  if [ -n "${can[$1.$2]:-}" ]; then
    printf '%s %s (x%s / -j 1 x%s)' "$1" "$(ms "${best[$1.$2]}")" \
      "$(ratio "${best[$1.$2]}" "${best[zipx.$2]}")" "$(ratio "${best[$1.$2]}" "${best[zipx1.$2]}")"
  else
    printf '%s %-36s' "$1" "cannot read it"
  fi
}
echo "best of $runs runs, the seven large files of the corpus (~100 MB) per archive;"
echo "(xN) = peer time / dravix-zipx time, with its default -j $(nproc) and with -j 1"
for name in "${names[@]}"; do
  printf '%-22s %-9s dravix-zipx %s  -j 1 %s   %s   %s\n' "${title[$name]}" \
    "$(du -m "$archives/$name.zip" | cut -f1) MB" "$(ms "${best[zipx.$name]}")" \
    "$(ms "${best[zipx1.$name]}")" "$(peer 7zz "$name")" "$(peer bsdtar "$name")"
done
