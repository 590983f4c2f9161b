"""The whole Iliad on the braille display, through the shipped tables.

Both panes of every line: the Unicode text (tests/fixtures/corpus) and its
6-dot text, as the program's converter (PUNCTILLA_CONVERT) writes it.

  * liblouis (it-it-comp6-grc.utb): the Unicode pane shows the cells the
    6-dot pane shows for the same line (the passage markers of the 6-dot text
    aside); both panes' cells read back as the 6-dot text;
  * paper (the PEF and BRF files for embossers): the 6-dot pane's cells, as
    liblouis;
  * BRLTTY (it-it-comp6-grc.ttb, through BRLTTY's own brltty-trtxt): every
    character of both panes shows the one cell the table gives it; the 6-dot
    text's cells typed on the display give its characters ("s" for "ß": the
    program makes it final, see tests/input/DisplayTypingTest.cpp).

python3 -m unittest test_display
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabfiles as tf  # noqa: E402

CONVERT = os.environ.get("PUNCTILLA_CONVERT", "")
PASSAGE = "\\\\"


def iliad():
    """(Unicode lines, 6-dot lines) of the whole Iliad."""
    if not hasattr(iliad, "lines"):
        source = os.path.join(tf.CORPUS_DIR, "iliad-all.txt")
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "iliad.txt")
            subprocess.run([CONVERT, "--to-sixdot", "--utf8", source, out], check=True, capture_output=True)
            six = tf.read_text(out).replace("\r\n", "\n").split("\n")
        uni = tf.read_text(source).replace("\r\n", "\n").split("\n")
        pairs = [(u, s) for u, s in zip(uni, six) if u.strip()]
        iliad.lines = ([u for u, _ in pairs], [s for _, s in pairs])
    return iliad.lines


def without_passage_markers(six):
    """The 6-dot line as the Unicode pane's characters stand: the markers the
    conversion puts around non-Greek characters taken out, and the smooth
    breathing that it writes out only by context (on the second vowel of a
    diphthong right after an opening square bracket, where the conversion
    back starts no word) shown as the vowel's usual cells, as the pane shows
    the character by itself."""
    six = six.replace(" " + PASSAGE, "").replace(PASSAGE + " ", "").replace(PASSAGE, "")
    return re.sub(r"\[(\$?[aeoiu\u00fbw])\)([iu])", r"[\1\2", six)


def count_wrong(got, want):
    """Lines and cells that differ (cells as "1-12-0" strings)."""
    lines = cells = 0
    for g, w in zip(got, want):
        if g != w:
            lines += 1
            a, b = g.split("-"), w.split("-")
            cells += sum(x != y for x, y in zip(a, b)) + abs(len(a) - len(b))
    return lines, cells


@unittest.skipUnless(CONVERT and os.path.exists(CONVERT), "PUNCTILLA_CONVERT: the built punctilla-convert")
class LiblouisIliad(unittest.TestCase):

    def test_the_unicode_pane_shows_the_cells_of_the_6_dot_pane(self):
        uni, six = iliad()
        got = tf.with_supplement(uni)
        want = tf.with_supplement([without_passage_markers(s) for s in six])
        lines, cells = count_wrong(got, want)
        print("liblouis, Unicode pane: %d lines, %d wrong cells in %d lines" % (len(uni), cells, lines))
        self.assertEqual((lines, cells), (0, 0))

    def test_the_6_dot_pane_shows_its_cells_and_reads_back_as_itself(self):
        uni, six = iliad()
        shown = tf.with_supplement(six)
        # every character's cells, the Italian table's number sign aside
        for line, cells in zip(six, shown):
            self.assertNotIn("3-12567-1346-", cells, line)   # no escape of an undefined character
        back = tf.lou_back([tf.braille_of_cells(c) for c in shown])
        # (the apostrophe U+2019 of the text, written "‘", shares cell 3 with
        # "’": it reads back as "’")
        wrong = [(s, b) for s, b in zip(six, back) if s.replace("\u2018", "\u2019") != b]
        print("liblouis, 6-dot pane: %d of %d lines read back as themselves" % (len(six) - len(wrong), len(six)))
        self.assertEqual(wrong, [])

    def test_the_unicode_pane_reads_back_as_the_6_dot_text(self):
        uni, six = iliad()
        back = tf.lou_back([tf.braille_of_cells(c) for c in tf.with_supplement(uni)])
        want = [without_passage_markers(s) for s in six]
        wrong = [(w, b) for w, b in zip(want, back) if w.replace("\u2018", "\u2019") != b]
        self.assertEqual(wrong, [])


@unittest.skipUnless(CONVERT and os.path.exists(CONVERT), "PUNCTILLA_CONVERT: the built punctilla-convert")
class PaperIliad(unittest.TestCase):
    """The braille files for embossers show the 6-dot pane as the display does."""

    # North American Braille ASCII: the character of each cell 0 to 63
    # (bit 0 dot 1 ... bit 5 dot 6), as BRF files write them.
    BRAILLE_ASCII = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)="

    def paper_rows(self, six_dot_lines, form):
        """The rows of the PEF or BRF file of the lines, as "1-12-0" cells."""
        import re
        with tempfile.TemporaryDirectory() as folder:
            source, out = os.path.join(folder, "six.6xt"), os.path.join(folder, "out." + form)
            with open(source, "wb") as f:
                f.write("\r\n".join(six_dot_lines).encode("cp1252"))
            subprocess.run([CONVERT, "--to-" + form, "--from-sixdot", "--chars-per-line", "250",
                            "--lines-per-page", "0", source, out], check=True, capture_output=True)
            if form == "pef":
                rows = [r.rstrip("\u2800") for r in re.findall(r"<row>(.*?)</row>", tf.read_text(out))]
            else:
                with open(out, "rb") as f:
                    text = f.read().decode("ascii")
                rows = ["".join(chr(0x2800 + self.BRAILLE_ASCII.index(c)) for c in r).rstrip("\u2800")
                        for r in text.replace("\f", "").split("\r\n")[:-1]]
        return [tf.cells_of_braille(r) if r else "" for r in rows]

    def test_pef_and_brf_have_the_cells_of_the_display(self):
        _, six = iliad()
        # and one line of every character of the 6-dot text, the quotation
        # mark (236, never the acute's dot 4) among them
        notation = sorted({ch for r in tf.read_greek() for ch in r.text} | {chr(c[3]) for c in tf.read_chords()
                                                                            if c[3] != 19} - {" "})
        lines = six + ["".join(notation), '"\u00b4a" \u00ab\u00b4a\u00bb']
        want = [c if line.strip() else "" for line, c in zip(lines, tf.with_supplement(lines))]
        for form in ("pef", "brf"):
            with self.subTest(form):
                got = self.paper_rows(lines, form)
                self.assertEqual(len(got), len(lines))
                wrong_lines, cells = count_wrong(got, want)
                print("%s, 6-dot pane: %d lines, %d wrong cells in %d lines"
                      % (form.upper(), len(lines), cells, wrong_lines))
                self.assertEqual((wrong_lines, cells), (0, 0))
                self.assertEqual(got[-1], "236-4-1-236-0-236-4-1-356")


@unittest.skipUnless(CONVERT and os.path.exists(CONVERT), "PUNCTILLA_CONVERT: the built punctilla-convert")
@unittest.skipUnless(tf.brltty_available(), "BRLTTY's table tools (brltty-ttb, brltty-trtxt) are not installed")
class BrlttyIliad(unittest.TestCase):

    def test_both_panes_one_cell_a_character(self):
        table = tf.TextTable()
        uni, six = iliad()
        for name, lines in (("Unicode pane", uni), ("6-dot pane", six)):
            got = [tf.cells_of_braille(b) for b in tf.brltty_translate(lines)]
            want = ["-".join(table.cell.get(c, "?") for c in line) for line in lines]
            wrong_lines, cells = count_wrong(got, want)
            print("BRLTTY, %s: %d lines, %d characters, %d wrong cells in %d lines"
                  % (name, len(lines), sum(map(len, lines)), cells, wrong_lines))
            self.assertEqual((wrong_lines, cells), (0, 0), name)

    def test_the_6_dot_cells_typed_give_the_6_dot_characters(self):
        table = tf.TextTable()
        _, six = iliad()
        cells = [tf.braille_of_cells("-".join(table.cell[c] for c in line)) for line in six]
        typed = tf.brltty_translate(cells, typed=True)
        wrong = [(s, t) for s, t in zip(six, typed) if s.replace("\u00df", "s").replace("\u2018", "\u2019") != t]
        self.assertEqual(wrong, [])


if __name__ == "__main__":
    unittest.main()
