"""Readers for the program's table files, for the data checks.

They follow the loader's rules closely enough for well-formed files (the
program's own loader is tested on its own): Windows-1252, one record a line,
the name before the first "&", tab-separated fields, field 9 as "#code" runs.
"""

import os
import re
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("PUNCTILLA_SOURCE_DIR", os.path.normpath(os.path.join(HERE, "..", "..")))
CORPUS_DIR = os.environ.get("PUNCTILLA_CORPUS_DIR", os.path.join(SOURCE_DIR, "tests", "fixtures", "corpus"))
DATA_DIR = os.path.join(SOURCE_DIR, "data")
SCREENREADER_DIR = os.path.join(DATA_DIR, "screenreader")


class GreekRow:
    def __init__(self, index, name, fields):
        self.index = index
        self.name = name
        self.fields = fields
        self.key = fields[0]
        self.cells = fields[2]           # dot numbers of the text, as the file states them
        self.group = fields[3]
        self.code = int(fields[6])
        self.char = chr(self.code)
        self.codes = fields[8]
        self.text = "".join(chr(int(x)) for x in fields[8].split("#")[1:])

    def __repr__(self):
        return "row %d %s U+%04X %r" % (self.index, self.name, self.code, self.text)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def read_text(path):
    return read_bytes(path).decode("utf-8")


def read_lines(path):
    data = read_bytes(path).decode("cp1252")
    lines = data.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return [line[:-1] if line.endswith("\r") else line for line in lines]


def read_greek(path=None):
    rows = []
    for line in read_lines(path or os.path.join(DATA_DIR, "grecunic.tab")):
        if not line.strip():
            continue
        name, rest = line.split("&", 1)
        rows.append(GreekRow(len(rows), name.strip(), [f.strip() for f in rest.split("\t")]))
    return rows


def read_diphthongs(path=None):
    out = []
    for line in read_lines(path or os.path.join(DATA_DIR, "dittonghi.tab")):
        seq, first, second = [f.strip() for f in line.split("\t")]
        out.append((seq, chr(int(first)), chr(int(second))))
    return out


def read_chords(name="braille6.tab"):
    out = []
    for line in read_lines(os.path.join(DATA_DIR, name)):
        cell, dots, what, code = [f.strip() for f in line.split("\t")]
        out.append((cell, dots, what, int(code)))
    return out


def cells_of_braille(text):
    """Unicode braille output of liblouis -> "1-12-0" (0 = blank cell)."""
    out = []
    for c in text:
        bits = ord(c) - 0x2800
        out.append("".join(str(i + 1) for i in range(8) if bits >> i & 1) or "0")
    return "-".join(out)


def lou_translate(table, lines, with_supplement=False):
    """Translates each line through liblouis; returns the cells of each line."""
    env = dict(os.environ)
    if with_supplement:
        env["LOUIS_TABLEPATH"] = SCREENREADER_DIR + ",/usr/share/liblouis/tables"
    # lou_translate reads backslash escapes: a backslash must be doubled
    data = "".join(line.replace("\\", "\\\\") + "\n" for line in lines)
    r = subprocess.run(["lou_translate", "unicode.dis," + table], input=data,
                       capture_output=True, text=True, env=env, check=True)
    out = r.stdout.split("\n")
    assert len(out) >= len(lines), (r.stdout, r.stderr)
    return [cells_of_braille(o) for o in out[:len(lines)]]


def with_supplement(lines):
    return lou_translate("it-it-comp6-grc.utb", lines, with_supplement=True)


def lou_back(lines):
    """Back-translates lines of Unicode braille through the shipped table."""
    env = dict(os.environ, LOUIS_TABLEPATH=SCREENREADER_DIR + ",/usr/share/liblouis/tables")
    data = "".join(line + "\n" for line in lines)
    r = subprocess.run(["lou_translate", "-b", "unicode.dis,it-it-comp6-grc.utb"], input=data,
                       capture_output=True, text=True, env=env, check=True)
    return r.stdout.split("\n")[:len(lines)]


def braille_of_cells(cells):
    """ "1-12-0" -> the Unicode braille characters."""
    return "".join(chr(0x2800 + sum(1 << (int(d) - 1) for d in c if d != "0")) for c in cells.split("-"))


class TextTable:
    """The shipped BRLTTY text table as written: each character's directive
    ("char" shows and types it, "glyph" only shows it) and cell."""

    LINE = re.compile(r"^(char|glyph)\s+\\(?:x([0-9A-F]{2})|u([0-9A-F]{4}))\s+\(([1-8 ]{8})\)$")

    def __init__(self, path=None):
        self.directive, self.cell = {}, {}
        with open(path or os.path.join(SCREENREADER_DIR, "it-it-comp6-grc.ttb"), encoding="utf-8") as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if not line:
                    continue
                m = self.LINE.match(line)
                if not m:
                    raise ValueError("unexpected line: " + line)
                ch = chr(int(m.group(2) or m.group(3), 16))
                if ch in self.cell:
                    raise ValueError("defined twice: %r" % ch)
                self.directive[ch] = m.group(1)
                self.cell[ch] = m.group(4).replace(" ", "") or "0"

    def typed(self):
        """cell -> the character a cell typed on the display gives."""
        return {self.cell[ch]: ch for ch, d in self.directive.items() if d == "char"}


def brltty_available():
    import shutil
    return shutil.which("brltty-trtxt") is not None and shutil.which("brltty-ttb") is not None


def _cells_table(folder):
    """A BRLTTY text table that is every cell's Unicode braille character."""
    path = os.path.join(folder, "cells.ttb")
    with open(path, "w", encoding="utf-8") as f:
        f.write("char \\x20 ()\n")
        for bits in range(1, 256):
            dots = "".join(str(d + 1) for d in range(8) if bits >> d & 1)
            f.write("char \\u%04X (%s)\n" % (0x2800 + bits, dots))
    return path


def brltty_translate(lines, typed=False):
    """Each line through BRLTTY's own text-table code (brltty-trtxt) with the
    shipped table: its cells as Unicode braille, or (typed) the characters
    that cells given as Unicode braille type. A blank cell is a space."""
    import tempfile
    ours = os.path.join(SCREENREADER_DIR, "it-it-comp6-grc.ttb")
    with tempfile.TemporaryDirectory() as folder:
        cells = _cells_table(folder)
        args = ["brltty-trtxt", "-i", cells, "-o", ours] if typed else ["brltty-trtxt", "-i", ours, "-o", cells]
        r = subprocess.run(args, input="".join(l + "\n" for l in lines), capture_output=True, text=True, check=True)
    out = r.stdout.split("\n")[:len(lines)]
    return out if typed else [o.replace(" ", "\u2800") for o in out]
