#!/usr/bin/env python3
"""Writes the benchmark corpus: made up here, byte for byte the same on every
machine. Run it through bench/make_corpus.sh, which also checks the result.

    corpus_gen.py OUTDIR [--scale S]

Every byte comes from SHAKE-256 of a fixed label and a block number, and from
integer arithmetic on those bytes: no floating point, no library random
generator, no file of this machine. Folders, names, modes and times are fixed
too. --scale multiplies the large files' sizes and the number of small files
(a small scale makes a corpus for tests of the generator itself).
"""

import argparse
import datetime
import hashlib
import os
import shutil
import struct
import sys
import zlib
from array import array
from fractions import Fraction

MTIME = 1704067200  # 2024-01-01 00:00:00 UTC, every file and folder
FILE_MODE = 0o644
DIR_MODE = 0o755

# Large files: name, kind, size in bytes at scale 1 (about 100 MB in all).
LARGE = [
    ("history_6x52.txt", "draws", 10_000_000),
    ("history_20x80.txt", "draws_20x80", 6_000_000),
    ("prose.txt", "prose", 20_000_000),
    ("code.c", "code", 20_000_000),
    ("binary.bin", "binary", 16_000_000),
    ("compressed.bin", "compressed", 12_000_000),
    ("sparse.img", "sparse", 16_000_000),
]
SMALL_COUNT = 5000
SMALL_MIN, SMALL_MAX = 1024, 20 * 1024
# Kinds of the small files, with their weights out of 100 and extensions.
SMALL_KINDS = [
    ("prose", 25, ".txt"),
    ("code", 25, ".c"),
    ("draws", 15, ".txt"),
    ("binary", 15, ".bin"),
    ("compressed", 10, ".dat"),
    ("sparse", 10, ".img"),
]


class Rng:
    """A deterministic stream: SHAKE-256 of the label and a block counter."""

    BLOCK = 1 << 16

    def __init__(self, label):
        self._label = label.encode("ascii")
        self._block = 0
        self._buf = b""
        self._pos = 0
        self._u16 = array("H")
        self._u16_pos = 0

    def bytes(self, n):
        parts = []
        while n > 0:
            if self._pos == len(self._buf):
                seed = self._label + b"/" + str(self._block).encode("ascii")
                self._buf = hashlib.shake_256(seed).digest(self.BLOCK)
                self._block += 1
                self._pos = 0
            take = min(n, len(self._buf) - self._pos)
            parts.append(self._buf[self._pos:self._pos + take])
            self._pos += take
            n -= take
        return b"".join(parts)

    def u16s(self, n):
        values = array("H")
        values.frombytes(self.bytes(2 * n))
        if sys.byteorder == "big":
            values.byteswap()
        return values

    def u16(self):
        if self._u16_pos == len(self._u16):
            self._u16 = self.u16s(4096)
            self._u16_pos = 0
        value = self._u16[self._u16_pos]
        self._u16_pos += 1
        return value

    def below(self, n):
        """0 <= value < n (n at most 2**32); the small bias does not matter."""
        if n <= 1 << 16:
            return self.u16() % n
        return ((self.u16() << 16) | self.u16()) % n


def weighted_table(weights, size=1 << 16):
    """A lookup table of `size` entries: index i appears in proportion to
    weights[i], so table[rng.u16()] draws from the weights."""
    total = sum(weights)
    table, acc = [], 0
    for index, weight in enumerate(weights):
        acc += weight
        table.extend([index] * (acc * size // total - len(table)))
    return table


# ---------------------------------------------------------------- words

ONSETS = ("b c d f g h j k l m n p r s t v w z "
          "br ch cr dr fl gr kl pl pr sh st str th tr").split()
VOWELS = "a e i o u a e i o ai ea ie oo ou y".split()
CODAS = ["", "", "", "", "n", "r", "s", "t", "l", "m", "nd", "st", "rk", "ng", "x"]


class Words:
    """A made-up language: about 5,000 words, used with Zipf's law, each with
    a few favourite followers so that phrases recur as in real text."""

    COUNT = 5000
    FOLLOWERS = 8

    def __init__(self, rng):
        seen, words = set(), []
        while len(words) < self.COUNT:
            syllables = 1 + min(rng.below(4), rng.below(4))
            word = "".join(ONSETS[rng.below(len(ONSETS))] + VOWELS[rng.below(len(VOWELS))] +
                           CODAS[rng.below(len(CODAS))] for _ in range(syllables))
            if word not in seen:
                seen.add(word)
                words.append(word)
        # Short words are the frequent ones.
        words.sort(key=len)
        self.words = words
        self.zipf = weighted_table([10**12 // (rank + 2) for rank in range(self.COUNT)])
        self.followers = [[self.zipf[rng.u16()] if rng.u16() & 1 else rng.below(self.COUNT)
                           for _ in range(self.FOLLOWERS)] for _ in range(self.COUNT)]

    def index(self, rng, previous):
        """The next word's index after `previous` (-1: none)."""
        choice = rng.u16()
        if previous >= 0 and choice < 45000:
            return self.followers[previous][choice & 7]
        return self.zipf[rng.u16()]

    def phrase(self, rng, count):
        out, previous = [], -1
        for _ in range(count):
            previous = self.index(rng, previous)
            out.append(self.words[previous])
        return out

    def identifier(self, rng):
        return "_".join(self.phrase(rng, 1 + rng.below(3)))


def sentence(rng, words):
    parts = words.phrase(rng, 4 + rng.below(18))
    parts[0] = parts[0].capitalize()
    if len(parts) > 6 and rng.below(3) == 0:
        parts[2 + rng.below(len(parts) - 4)] += ","
    return " ".join(parts) + ".?!."[rng.below(4)]


def wrap(text, width=72):
    lines, line = [], ""
    for word in text.split(" "):
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = line + " " + word if line else word
    lines.append(line)
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------- kinds
# Each kind is an endless generator of byte chunks; text chunks end at a line
# end.


def prose_chunks(rng, words):
    while True:
        paragraphs = []
        for _ in range(8):
            text = " ".join(sentence(rng, words) for _ in range(2 + rng.below(7)))
            if rng.below(10) == 0:
                title = " ".join(words.phrase(rng, 1 + rng.below(4))).title()
                paragraphs.append(title + "\n" + "=" * len(title) + "\n")
            paragraphs.append(wrap(text))
        yield ("\n".join(paragraphs) + "\n").encode("ascii")


C_TYPES = ["int", "unsigned", "size_t", "uint32_t", "uint8_t", "int64_t", "bool", "double",
           "const char *", "char *", "void *"]
C_OPS = ["+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", "&&", "||"]
C_CMPS = ["==", "!=", "<", "<=", ">", ">="]


class CodeWriter:
    """Synthetic C: includes, defines, structs and functions whose names and
    comments come from the made-up words."""

    def __init__(self, rng, words):
        self.rng, self.words = rng, words
        self.functions = [words.identifier(rng) for _ in range(400)]
        self.structs = [words.identifier(rng) for _ in range(60)]
        self.fields = [words.identifier(rng) for _ in range(300)]

    def pick(self, items):
        return items[self.rng.below(len(items))]

    def name(self):
        rng = self.rng
        if rng.below(4) == 0:
            return "ijkn"[rng.below(4)]
        return self.words.words[self.words.zipf[rng.u16()]]

    def literal(self):
        rng = self.rng
        kind = rng.below(6)
        if kind == 0:
            return "0x%X" % (rng.u16() << 8 | rng.below(256))
        if kind == 1:
            return '"%s"' % " ".join(self.words.phrase(rng, 1 + rng.below(5)))
        if kind == 2:
            return "%s_%s" % (self.pick(self.structs).upper(), self.name().upper())
        return str(rng.below(1000) if rng.below(2) else rng.below(10))

    def expr(self, depth=0):
        rng = self.rng
        kind = rng.below(7 if depth < 2 else 3)
        if kind == 0:
            return self.literal()
        if kind in (1, 2):
            return self.name()
        if kind == 3:
            return "%s %s %s" % (self.expr(depth + 1), self.pick(C_OPS), self.expr(depth + 1))
        if kind == 4:
            args = ", ".join(self.expr(depth + 1) for _ in range(rng.below(4)))
            return "%s(%s)" % (self.pick(self.functions), args)
        if kind == 5:
            return "%s->%s" % (self.name(), self.pick(self.fields))
        return "(%s)" % self.expr(depth + 1)

    def block(self, out, indent, depth):
        rng = self.rng
        pad = "    " * indent
        for _ in range(1 + rng.below(8 if depth == 0 else 4)):
            kind = rng.below(10 if depth < 3 else 6)
            if kind == 0:
                out.append("%s%s %s = %s;" % (pad, self.pick(C_TYPES), self.name(), self.expr()))
            elif kind == 1:
                out.append("%s%s = %s;" % (pad, self.name(), self.expr()))
            elif kind == 2:
                out.append("%s%s->%s = %s;" % (pad, self.name(), self.pick(self.fields),
                                               self.literal()))
            elif kind == 3:
                args = ", ".join(self.expr(1) for _ in range(rng.below(4)))
                out.append("%s%s(%s);" % (pad, self.pick(self.functions), args))
            elif kind == 4:
                out.append("%s/* %s */" % (pad, sentence(rng, self.words)))
            elif kind == 5:
                out.append("%sreturn %s;" % (pad, self.expr()))
            elif kind in (6, 7):
                out.append("%sif (%s %s %s) {" % (pad, self.expr(1), self.pick(C_CMPS),
                                                  self.expr(1)))
                self.block(out, indent + 1, depth + 1)
                if rng.below(3) == 0:
                    out.append("%s} else {" % pad)
                    self.block(out, indent + 1, depth + 1)
                out.append(pad + "}")
            elif kind == 8:
                index = "ijk"[depth % 3]
                out.append("%sfor (size_t %s = 0; %s < %s; ++%s) {" % (pad, index, index,
                                                                       self.name(), index))
                self.block(out, indent + 1, depth + 1)
                out.append(pad + "}")
            else:
                out.append("%swhile (%s) {" % (pad, self.expr(1)))
                self.block(out, indent + 1, depth + 1)
                out.append(pad + "}")

    def unit(self):
        rng, out = self.rng, []
        for _ in range(2 + rng.below(5)):
            out.append("#include <%s.h>" % self.name())
        out.append("")
        for _ in range(rng.below(6)):
            out.append("#define %s_%s %s" % (self.pick(self.structs).upper(),
                                             self.name().upper(), self.literal()))
        out.append("")
        for _ in range(1 + rng.below(3)):
            out.append("struct %s {" % self.pick(self.structs))
            for _ in range(2 + rng.below(8)):
                out.append("    %s %s;" % (self.pick(C_TYPES), self.pick(self.fields)))
            out.append("};")
            out.append("")
        for _ in range(3 + rng.below(6)):
            out.append("/*")
            out.extend((" * " + line).rstrip()
                       for line in wrap(sentence(rng, self.words), 70).splitlines())
            out.append(" */")
            params = ", ".join("%s %s" % (self.pick(C_TYPES), self.name())
                               for _ in range(rng.below(4))) or "void"
            out.append("static %s %s(%s)" % (self.pick(C_TYPES), self.pick(self.functions), params))
            out.append("{")
            self.block(out, 1, 0)
            out.append("}")
            out.append("")
        return ("\n".join(out) + "\n").encode("ascii")


def code_chunks(rng, words):
    writer = CodeWriter(rng, words)
    while True:
        yield writer.unit()


def draw_chunks(rng, picks, pool, per_week):
    """Draw histories in the draw file's shape, newest first, CR LF:
    "1234 12.03.2005 5 17 23 34 41 50". Each history runs from its last draw
    back to draw 1, two or three draws a week."""
    last_day = datetime.date(2026, 12, 12).toordinal()
    while True:
        count = 500 + rng.below(3000)
        day = last_day - rng.below(400)
        lines = []
        for number in range(count, 0, -1):
            date = datetime.date.fromordinal(day)
            drawn, chosen = [], set()
            while len(drawn) < picks:
                value = 1 + rng.below(pool)
                if value not in chosen:
                    chosen.add(value)
                    drawn.append(value)
            lines.append("%d %02d.%02d.%04d %s\r\n" % (number, date.day, date.month, date.year,
                                                        " ".join(map(str, drawn))))
            day -= 7 // per_week + (rng.below(2) if per_week == 2 else 0)
            if len(lines) == 2000:
                yield "".join(lines).encode("ascii")
                lines = []
        if lines:
            yield "".join(lines).encode("ascii")


def machine_code(rng, n):
    """Bytes with the skewed frequencies of machine code: a few byte values
    (0x00, 0xFF, prefixes, common opcodes) are far more common than the rest."""
    return rng.bytes(n).translate(MACHINE_CODE_TABLE)


def _machine_code_table():
    common = [0x00, 0xFF, 0x48, 0x89, 0x8B, 0xE8, 0x0F, 0x83, 0xC3, 0x85, 0x74, 0x75, 0x4C,
              0x24, 0x44, 0x01, 0x8D, 0xC7, 0x31, 0x41]
    table = []
    for rank, value in enumerate(common):
        table.extend([value] * max(1, 40 // (rank + 1)))
    value = 0
    while len(table) < 256:
        table.append(value)
        value = (value + 37) % 256
    return bytes(table[:256])


MACHINE_CODE_TABLE = _machine_code_table()


def binary_chunks(rng, words):
    """Pieces of 4-64 KB as found in executables and data files: machine code,
    tables of ascending offsets, 16-bit samples, string tables, zero padding."""
    while True:
        n = 4096 * (1 + rng.below(16))
        kind = rng.below(5)
        if kind == 0:
            piece = machine_code(rng, n)
        elif kind == 1:
            records, offset = array("I"), rng.below(1 << 20)
            for index in range(n // 16):
                offset += 1 + rng.below(256)
                records.extend((offset, index, 1 << rng.below(6), rng.below(4096)))
            if sys.byteorder == "big":
                records.byteswap()
            piece = records.tobytes()
        elif kind == 2:
            samples, level, step = array("h"), 0, 0
            for _ in range(n // 2):
                step = max(-600, min(600, step + rng.below(121) - 60))
                level = max(-32000, min(32000, level + step))
                samples.append(level)
            if sys.byteorder == "big":
                samples.byteswap()
            piece = samples.tobytes()
        elif kind == 3:
            names, size = [], 0
            while size < n:
                name = (words.identifier(rng) + "\0").encode("ascii")
                names.append(name)
                size += len(name)
            piece = b"".join(names)
        else:
            piece = bytes(n)
        yield piece[:n]


def compressed_chunks(rng, words):
    """Stands in for data that is already compressed (images, archives): frames
    of high-entropy bytes, each with a small header and a CRC-32."""
    while True:
        payload = rng.bytes(4096 + rng.below(60 * 1024))
        yield (b"DVXC" + struct.pack("<I", len(payload)) + payload +
               struct.pack("<I", zlib.crc32(payload)))


def sparse_chunks(rng, words):
    """4 KB pages as in a database or disk image that is mostly empty: one page
    in ten holds a header and a little text or numbers, the rest is zero."""
    page_number = 0
    while True:
        pages = []
        for _ in range(64):
            page = bytearray(4096)
            if rng.below(10) == 0:
                page[0:8] = b"DVXPAGE\0"
                page[8:12] = struct.pack("<I", page_number)
                if rng.below(2):
                    body = " ".join(words.phrase(rng, 8 + rng.below(120))).encode("ascii")
                else:
                    body = rng.bytes(16 * (1 + rng.below(32)))
                page[16:16 + len(body)] = body[:4080]
            pages.append(bytes(page))
            page_number += 1
        yield b"".join(pages)


class Source:
    """Serves pieces of a kind's endless chunks."""

    def __init__(self, chunks, text):
        self._chunks = chunks
        self._text = text
        self._buf = bytearray()

    def take(self, n, least):
        """n bytes; for text, whole lines: up to the last line end within n
        bytes if that gives at least `least` bytes, else up to the first line
        end past n."""
        while len(self._buf) < n:
            self._buf += next(self._chunks)
        end = n
        if self._text:
            # Chunks end with a line end, so one follows n - 1 in the buffer.
            cut = self._buf.rfind(b"\n", 0, n)
            end = cut + 1 if cut + 1 >= least else self._buf.find(b"\n", n - 1) + 1
        piece = bytes(self._buf[:end])
        del self._buf[:end]
        return piece


TEXT_KINDS = {"prose", "code", "draws", "draws_20x80"}


def make_source(kind, words, label):
    rng = Rng(label)
    if kind == "prose":
        chunks = prose_chunks(rng, words)
    elif kind == "code":
        chunks = code_chunks(rng, words)
    elif kind == "draws":
        chunks = draw_chunks(rng, 6, 52, 2)
    elif kind == "draws_20x80":
        chunks = draw_chunks(rng, 20, 80, 7)
    elif kind == "binary":
        chunks = binary_chunks(rng, words)
    elif kind == "compressed":
        chunks = compressed_chunks(rng, words)
    else:
        chunks = sparse_chunks(rng, words)
    return Source(chunks, kind in TEXT_KINDS)


# ---------------------------------------------------------------- output


class Writer:
    def __init__(self, root):
        self.root = root
        self.digests = {}  # relative path -> sha256
        self.folders = []

    def folder(self, rel):
        os.makedirs(os.path.join(self.root, rel), exist_ok=True)
        if rel not in self.folders:
            self.folders.append(rel)

    def file(self, rel, pieces):
        path = os.path.join(self.root, rel)
        digest = hashlib.sha256()
        with open(path, "wb") as out:
            for piece in pieces:
                digest.update(piece)
                out.write(piece)
        os.chmod(path, FILE_MODE)
        os.utime(path, (MTIME, MTIME))
        self.digests[rel] = digest.hexdigest()

    def finish(self):
        """Writes MANIFEST.txt (last: its presence means a complete corpus) and
        fixes the folders' modes and times, deepest first."""
        manifest = os.path.join(self.root, "MANIFEST.txt")
        with open(manifest + ".part", "w", encoding="ascii", newline="\n") as out:
            for rel in sorted(self.digests, key=lambda p: p.encode("ascii")):
                out.write("%s  %s\n" % (self.digests[rel], rel))
        os.chmod(manifest + ".part", FILE_MODE)
        os.utime(manifest + ".part", (MTIME, MTIME))
        for rel in sorted(self.folders, key=lambda p: -p.count("/")):
            path = os.path.join(self.root, rel)
            os.chmod(path, DIR_MODE)
            os.utime(path, (MTIME, MTIME))
        os.replace(manifest + ".part", manifest)


def large_pieces(source, size):
    written = 0
    while written < size:
        want = min(1 << 20, size - written)
        piece = source.take(want, want // 2)
        written += len(piece)
        yield piece


def small_tree(rng, words):
    """Folders of the small files, up to three levels under small/."""
    folders = []
    for top in range(6):
        top_name = "%s%d" % (words.words[words.zipf[rng.u16()]], top)
        folders.append(top_name)
        for sub in range(4 + rng.below(5)):
            sub_name = "%s/%s%d" % (top_name, words.identifier(rng), sub)
            folders.append(sub_name)
            for leaf in range(rng.below(4)):
                folders.append("%s/%s%d" % (sub_name, words.identifier(rng), leaf))
    return folders


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--scale", default="1")
    args = parser.parse_args()
    scale = Fraction(args.scale)
    if scale <= 0:
        parser.error("--scale must be above 0")

    root = args.outdir
    os.makedirs(root, exist_ok=True)
    for old in ("big", "small", "archives"):
        shutil.rmtree(os.path.join(root, old), ignore_errors=True)
    for old in ("MANIFEST.txt", "MANIFEST.txt.part"):
        if os.path.exists(os.path.join(root, old)):
            os.remove(os.path.join(root, old))

    words = Words(Rng("words"))
    writer = Writer(root)

    writer.folder("big")
    for name, kind, size in LARGE:
        source = make_source(kind, words, "big/" + name)
        writer.file("big/" + name, large_pieces(source, int(size * scale)))
        written = os.path.getsize(os.path.join(root, "big", name))
        print("  big/%s: %s bytes" % (name, format(written, ",")))

    rng = Rng("small")
    writer.folder("small")
    folders = small_tree(rng, words)
    for folder in folders:
        writer.folder("small/" + folder)
    sources = {kind: make_source(kind, words, "small/" + kind) for kind, _, _ in SMALL_KINDS}
    kind_table = weighted_table([weight for _, weight, _ in SMALL_KINDS])
    count = max(1, int(SMALL_COUNT * scale))
    total = 0
    for index in range(count):
        kind, _, extension = SMALL_KINDS[kind_table[rng.u16()]]
        span = SMALL_MAX - SMALL_MIN + 1
        size = SMALL_MIN + min(rng.below(span), rng.below(span))
        folder = folders[rng.below(len(folders))]
        rel = "small/%s/%s_%04d%s" % (folder, words.words[words.zipf[rng.u16()]], index,
                                      extension)
        piece = sources[kind].take(size, SMALL_MIN)
        writer.file(rel, [piece])
        total += len(piece)
    print("  small/: %d files in %d folders, %s bytes" % (count, len(folders), format(total, ",")))
    writer.finish()
    print("  MANIFEST.txt written")


if __name__ == "__main__":
    main()
