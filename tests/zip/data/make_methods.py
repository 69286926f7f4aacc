#!/usr/bin/env python3
"""Makes the archives of methods_test.cpp's PeersArchivesOfEveryMethod.

Each holds dna.txt (two copies of 40,000 letters of a small generator: the
second copy lies 40,000 bytes back, beyond Deflate's window) and note.txt.
Run in this folder: needs 7zz (Debian's 7zip) and zstd.
"""
import os
import struct
import subprocess
import tempfile
import time
import zipfile
import zlib


def letters(n, seed):
    out = bytearray()
    for _ in range(n):
        seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
        out.append(b"acgt"[(seed >> 16) & 3])
    return bytes(out)


FILES = {
    "dna.txt": letters(40000, 11) * 2,
    "note.txt": b"Deflate64, bzip2, LZMA and zstd members\n",
}


def seven_zip(name, method):
    with tempfile.TemporaryDirectory() as folder:
        for file, data in FILES.items():
            with open(os.path.join(folder, file), "wb") as f:
                f.write(data)
        if os.path.exists(name):
            os.remove(name)
        subprocess.run(["7zz", "a", "-tzip", "-mm=" + method, os.path.abspath(name)]
                       + list(FILES), cwd=folder, check=True, stdout=subprocess.DEVNULL)


def python_zip(name, method):
    with zipfile.ZipFile(name, "w", method) as z:
        for file, data in FILES.items():
            z.writestr(zipfile.ZipInfo(file, (2024, 1, 2, 3, 4, 6)), data, compress_type=method)


def zstd_zip(name):
    """Method 93 members around the zstd program's frames, headers by hand."""
    out = bytearray()
    central = bytearray()
    dos_time = (3 << 11) | (4 << 5) | 3
    dos_date = ((2024 - 1980) << 9) | (1 << 5) | 2
    for file, data in FILES.items():
        packed = subprocess.run(["zstd", "-19", "-c", "-q"], input=data, check=True,
                                stdout=subprocess.PIPE).stdout
        crc = zlib.crc32(data)
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, 0, 93, dos_time, dos_date, crc,
                           len(packed), len(data), len(file), 0) + file.encode() + packed
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 63, 63, 0, 93, dos_time,
                               dos_date, crc, len(packed), len(data), len(file), 0, 0, 0, 0,
                               0, offset) + file.encode()
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(FILES), len(FILES), len(central),
                      len(out), 0)
    with open(name, "wb") as f:
        f.write(out + central + end)


seven_zip("7zz-deflate64.zip", "Deflate64")
seven_zip("7zz-bzip2.zip", "BZip2")
seven_zip("7zz-lzma.zip", "LZMA")  # with an end marker, as 7-Zip always writes them
python_zip("python-bzip2.zip", zipfile.ZIP_BZIP2)
python_zip("python-lzma.zip", zipfile.ZIP_LZMA)
zstd_zip("zstd-cli.zip")
