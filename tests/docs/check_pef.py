#!/usr/bin/env python3
"""Checks a PEF file written by the program.

check_pef.py FILE COLS ROWS      structure: namespaces, metadata, volume size,
                                 every row within the page and of braille cells
check_pef.py --schema JAR FILE   validity against the PEF 2008-1 RELAX NG
                                 schema inside the brailleUtils jar (xmllint)
"""
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

PEF = "{http://www.daisy.org/ns/2008/pef}"
DC = "{http://purl.org/dc/elements/1.1/}"


def structure(path, cols, rows):
    root = ET.parse(path).getroot()
    assert root.tag == PEF + "pef" and root.get("version") == "2008-1", root.tag
    meta = root.find(PEF + "head/" + PEF + "meta")
    assert meta.findtext(DC + "format") == "application/x-pef+xml"
    assert meta.findtext(DC + "identifier"), "no identifier"
    assert meta.findtext(DC + "title"), "no title"
    volumes = root.findall(PEF + "body/" + PEF + "volume")
    assert len(volumes) == 1, len(volumes)
    v = volumes[0]
    assert (v.get("cols"), v.get("rows"), v.get("rowgap"), v.get("duplex")) == (str(cols), str(rows), "0", "false")
    pages = v.findall(PEF + "section/" + PEF + "page")
    assert len(pages) > 1, len(pages)
    for n, page in enumerate(pages):
        lines = page.findall(PEF + "row")
        assert 0 < len(lines) <= rows, (n, len(lines))
        # Every page but the last is full.
        assert n == len(pages) - 1 or len(lines) == rows, (n, len(lines))
        for line in lines:
            text = line.text or ""
            assert len(text) <= cols, (n, text)
            assert all(0x2800 <= ord(c) <= 0x283F for c in text), (n, text)


def schema(jar, path):
    with zipfile.ZipFile(jar) as z, tempfile.NamedTemporaryFile(suffix=".rng") as rng:
        rng.write(z.read("org/daisy/braille/pef/resource-files/pef-2008-1-full.rng"))
        rng.flush()
        return subprocess.run(["xmllint", "--noout", "--relaxng", rng.name, path]).returncode


if __name__ == "__main__":
    if sys.argv[1] == "--schema":
        sys.exit(schema(sys.argv[2], sys.argv[3]))
    structure(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
