#!/usr/bin/env python3
"""Writes the 1 GB member of bench/zip_bigmember_bench.sh and its archive.

    bigmember_gen.py CORPUS_BIG OUT_DATA OUT_ZIP [SIZE]

The member is the corpus's large files (text, code, draw histories, binary
records, a sparse image, already-compressed data) one after the other, again
and again until SIZE bytes (default 1 GiB), each copy changed so that no two
are alike: the files come in another order, cut at another offset, and the
digits of every copy are permuted (draw numbers, dates and counters stay
numbers). The deflate window is 32 KB, so repeating the corpus does not make
the member compress better than the corpus itself does. OUT_DATA receives the
member's bytes (the reference for the output check), OUT_ZIP an archive
holding them as one member "big.bin", deflated by zlib level 6 (Python's
zipfile).
"""
import os
import random
import sys
import zipfile

big, out_data, out_zip = sys.argv[1], sys.argv[2], sys.argv[3]
size = int(sys.argv[4]) if len(sys.argv) > 4 else 1 << 30

names = sorted(os.listdir(big))
files = {n: open(os.path.join(big, n), "rb").read() for n in names}
rng = random.Random(20270104)
digits = b"0123456789"

with open(out_data + ".part", "wb") as out:
    written = 0
    copy = 0
    while written < size:
        order = names[:]
        rng.shuffle(order)
        perm = list(digits)
        rng.shuffle(perm)
        table = bytes.maketrans(digits, bytes(perm))
        for n in order:
            data = files[n]
            cut = rng.randrange(len(data))
            piece = (data[cut:] + data[:cut]).translate(table)
            piece = piece[: size - written]
            out.write(piece)
            written += len(piece)
            if written >= size:
                break
        copy += 1
os.replace(out_data + ".part", out_data)

with zipfile.ZipFile(out_zip + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=6,
                     allowZip64=True) as z:
    z.write(out_data, "big.bin")
os.replace(out_zip + ".part", out_zip)
