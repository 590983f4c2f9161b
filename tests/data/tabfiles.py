"""Readers for the program's table files, for the data checks.

They follow the loader's rules closely enough for well-formed files (the
program's own loader is tested on its own): Windows-1252, one record a line,
the name before the first "&", tab-separated fields, field 9 as "#code" runs.
"""

import os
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
