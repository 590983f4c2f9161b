"""Checks of the Greek character data in data/ (python3 -m unittest)."""

import filecmp
import glob
import os
import re
import subprocess
import sys
import tempfile
import unicodedata
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabfiles as tf  # noqa: E402

GREEK = tf.read_greek()
DIPHTHONGS = tf.read_diphthongs()
CHORDS6 = tf.read_chords("braille6.tab")
CHORDS8 = tf.read_chords("braille8.tab")

# Characters that end a word in a 6-dot text (and space); never inside a row's text.
DELIMITERS = set(" '\r\n,.;")

# The 13 characters whose smooth breathing is left unwritten.
BARE_SMOOTH = set("\u1f00\u1f10\u1f20\u1f30\u1f40\u1f50\u1f60\u1f08\u1f18\u1f28\u1f38\u1f48\u1f68")


def first_rows_by_char():
    out = {}
    for r in GREEK:
        out.setdefault(r.char, r)
    return out


def first_row_by_text(text):
    return next(r for r in GREEK if r.text == text)


class GreekTableStructure(unittest.TestCase):

    def test_capacity_and_codes(self):
        self.assertLessEqual(len(GREEK), 401)
        for r in GREEK:
            with self.subTest(r=r):
                self.assertTrue(0 < r.code <= 0xFFFF and not 0xD800 <= r.code <= 0xDFFF)
                self.assertTrue(r.name and r.key)

    def test_each_text_is_short_free_of_delimiters_and_survives_windows_1252(self):
        for r in GREEK:
            with self.subTest(r=r):
                self.assertTrue(1 <= len(r.text) <= 5)
                self.assertFalse(DELIMITERS & set(r.text))
                self.assertNotIn("\\\\", r.text)
                # the program turns each code straight into a character, while
                # 6-dot documents go through Windows-1252: both must agree
                self.assertEqual(r.text.encode("cp1252").decode("cp1252"), r.text)
                self.assertLessEqual(len(r.codes), 30)

    def test_lines_fit_what_the_loader_reads(self):
        # after field 1 the loader keeps 100 characters of the rest of the line
        for line in tf.read_lines(os.path.join(tf.DATA_DIR, "grecunic.tab")):
            rest = line.split("&", 1)[1]
            self.assertLessEqual(len(rest.split("\t", 1)[1]), 100, line)
            self.assertEqual(len(rest.split("\t")), 9, line)

    def test_shared_texts_come_back_as_the_intended_character(self):
        # 6-dot -> Unicode takes the first row of a text: these are the texts
        # that several rows share, with the character that must win.
        expected = {
            "a": "\u03b1", "e": "\u03b5", "û": "\u03b7", "i": "\u03b9", "o": "\u03bf",
            "u": "\u03c5", "w": "\u03c9", "$a": "\u0391", "$e": "\u0395", "$û": "\u0397",
            "$i": "\u0399", "$o": "\u039f", "$w": "\u03a9", "ô": "\u03b8", "$ô": "\u0398",
            "&": "\u03c7",
        }
        groups = {}
        for r in GREEK:
            groups.setdefault(r.text, []).append(r)
        shared = {t: rs[0].char for t, rs in groups.items() if len(rs) > 1}
        self.assertEqual(shared, expected)

    def test_lone_rough_breathing(self):
        self.assertEqual(first_row_by_text("h").char, "\u1ffe")

    def test_keys_follow_beta_code_slot_order(self):
        letter_key = re.compile(r"^[A-Za-z](%26|%27|[)(+]?[/=\\]?\|?)$")
        other_keys = {")", "(", "/", "\\", "=", "|", "+\\", "+=", "+/", ")\\", ")/", ")=",
                      "(\\", "(/", "(=", ";", ":", "'", "%26", "#1", "*#1", "#2", "*#2",
                      "#3", "*#3", "#5", "*#5", "û", "ô", "&", "Û", "Ô",
                      "«", "»", '"', "“", "”", "…", "_",
                      "%27", "[", "]", "?", "[2", "]2", "[4", "]4"}
        for r in GREEK:
            with self.subTest(r=r):
                self.assertTrue(letter_key.match(r.key) or r.key in other_keys, r.key)

    def test_key_of_each_character_composes_back_to_it(self):
        # composition finds a character by its key, first row wins: every
        # character that conversion writes must be reachable by its own key,
        # except the variants that share the key of the letter they stand for.
        shares_key = {"\u2019": "\u02bc", "\u1fbd": "\u02bc"}
        by_key = {}
        for r in GREEK:
            by_key.setdefault(r.key, r)
        for ch, r in first_rows_by_char().items():
            with self.subTest(r=r):
                self.assertEqual(by_key[r.key].char, shares_key.get(ch, ch))

    def test_name_follows_the_marks(self):
        cases = [
            ("\u1f05", "alfa con spirito aspro e accento acuto", "a(/", "h´a"),
            ("\u1f8d", "alfa maiuscola con spirito aspro, accento acuto e iota ascritto",
             "A(/|", "$h´a*"),
            ("\u1fd1", "iota lunga", "i%26", "_i"),
            ("\u1fe8", "ipsilon maiuscola breve", "U%27", "$<u"),
            ("\u0390", "iota con dieresi e accento acuto", "i+/", ":´i"),
            ("\u1f04", "alfa con spirito dolce e accento acuto", "a)/", ")´a"),
            ("\u1f84", "alfa con spirito dolce, accento acuto e iota sottoscritto", "a)/|", ")´a*"),
            ("\u1fe5", "rho con spirito aspro", "r(", "rh"),
            ("\u1fec", "rho maiuscola con spirito aspro", "R(", "$rh"),
            ("\u1fe4", "rho con spirito dolce", "r)", ")r"),
            ("\u1f00", "alfa con spirito dolce", "a)", "a"),
            ("\u03c2", "sigma finale", "j", "ß"),
            ("\u1f26", "eta con spirito dolce e accento circonflesso", "h)=", ")˜û"),
            ("\u1fcd", "spirito dolce e accento grave", ")\\", ")\\"),
            ("\u0385", "dieresi e accento acuto", "+/", ":´"),
            ("\u003b", "punto interrogativo greco", ";", "?"),
            ("\u00b7", "punto in alto", ":", "·"),
            ("\u02bc", "apostrofo", "'", "’"),
            ("\u1fbd", "coronide", "'", "#1fbd"),   # ’ is the apostrophe's
            ("\u2019", "apostrofo", "'", "‘"),      # ’ is U+02BC's
            ("\u03db", "stigma", "#2", "#03db"),     # v is digamma's
            ("\u00af", "segno di lunga", "%26", "_"),
            ("\u03df", "coppa", "#1", "q"),
            ("\u03e0", "sampi maiuscola", "*#5", "$^"),
        ]
        rows = first_rows_by_char()
        for ch, name, key, text in cases:
            with self.subTest(char="U+%04X" % ord(ch)):
                r = rows[ch]
                self.assertEqual((r.name, r.key, r.text), (name, key, text))

    def test_rows_added_for_typing_and_chords(self):
        # crasis: a smooth breathing typed inside a word; chord aliases; capitals
        # as the chord keyboard's capital sign writes them in the 6-dot pane
        cases = [(")a", "\u1f00"), ("$)w", "\u1f68"), (")u", "\u1f50"), ("A", "\u0391"),
                 ("G", "\u0393"), ("X", "\u039e"), ("W", "\u03a9"), ("U", "\u03a5"),
                 ("V", "\u03dc"), ("Q", "\u03de")]
        for text, ch in cases:
            with self.subTest(text=text):
                self.assertEqual(first_row_by_text(text).char, ch)
        keys = {r.key: r.char for r in reversed(GREEK)}
        for key, ch in [("û", "\u03b7"), ("ô", "\u03b8"), ("&", "\u03c7"), ("Û", "\u0397"), ("Ô", "\u0398")]:
            self.assertEqual(keys[key], ch)
        for letter in "HCJ":  # η θ χ have no upper-case braille letter; no C/J/H rows
            self.assertFalse([r for r in GREEK if r.text == letter])

    def test_text_follows_the_rules_for_every_letter(self):
        # An independent statement of the code: cells from the decomposition.
        letter = dict(zip("αβγδεζηθικλμνξοπρστυφχψωϝ",
                          "a b g d e z û ô i k l m n x o p r s t u f & y w v".split()))
        letter["ς"] = "ß"
        before = {"\u0308": ":", "\u0301": "´", "\u0342": "˜", "\u0300": "\\",
                  "\u0304": "_", "\u0306": "<"}
        for ch, r in first_rows_by_char().items():
            nfd = unicodedata.normalize("NFD", ch)
            base = nfd[0].lower()
            if base not in letter or r.group in ("arcaica",):
                continue
            with self.subTest(r=r):
                marks = nfd[1:]
                text = "$" if nfd[0] != base else ""
                if "\u0313" in marks and ch not in BARE_SMOOTH:
                    text += ")"
                if "\u0314" in marks and base != "ρ":
                    text += "h"
                text += "".join(before[m] for m in marks if m in before)
                text += letter[base]
                if "\u0314" in marks and base == "ρ":
                    text += "h"
                if "\u0345" in marks:
                    text += "*"
                self.assertEqual(r.text, text)


class Diphthongs(unittest.TestCase):

    def test_capacity_order_and_prefixes(self):
        self.assertLessEqual(len(DIPHTHONGS), 301)
        seqs = [d[0] for d in DIPHTHONGS]
        self.assertEqual(len(seqs), len(set(seqs)))
        self.assertEqual(seqs, sorted(seqs, key=len, reverse=True))
        # first row wins: a row that is a prefix of a later one would hide it
        for i, s in enumerate(seqs):
            for later in seqs[i + 1:]:
                self.assertFalse(later.startswith(s), (s, later))
        for seq, a, b in DIPHTHONGS:
            self.assertEqual(seq.encode("cp1252").decode("cp1252"), seq)
            self.assertFalse(DELIMITERS & set(seq))

    def test_each_pair_in_both_spellings(self):
        text = {r.char: r.text for r in reversed(GREEK)}
        text.update({ch: r.text for ch, r in first_rows_by_char().items()})
        by_pair = {}
        for seq, a, b in DIPHTHONGS:
            by_pair.setdefault(a + b, []).append(seq)
        for pair, seqs in by_pair.items():
            a, b = pair
            with self.subTest(pair=pair):
                # the form the conversion writes: the two texts one after the other
                self.assertIn(text[a] + text[b], seqs)
                for seq in seqs:
                    if seq == text[a] + text[b]:
                        continue
                    # the typed form: the second vowel's marks before the diphthong
                    marks = text[b][:-1]
                    plain = text[a] + text[b][-1:]
                    cap = "$" if plain.startswith("$") else ""
                    self.assertEqual(seq, cap + marks.lstrip(")") + plain[len(cap):])

    def test_the_frequent_initial_diphthongs(self):
        cases = [("ai", "αἰ"), ("a)´i", "αἴ"), ("´ai", "αἴ"), ("ahi", "αἱ"), ("hai", "αἱ"),
                 ("h˜ou", "οὗ"), ("oh˜u", "οὗ"), ("uhi", "υἱ"), ("hui", "υἱ"), ("eu", "εὐ"),
                 ("$a)´i", "Αἴ"), ("$´ai", "Αἴ"), ("ûh˜u", "ηὗ"), ("h˜ûu", "ηὗ"), ("ou", "οὐ"),
                 ("$ou", "Οὐ"), ("$hai", "Αἱ"), ("ei", "εἰ"), ("h˜ei", "εἷ"), ("û)˜u", "ηὖ"),
                 ("$ûh\\u", "Ηὓ"), ("$a)\\i", "Αἲ"), ("$o)\\u", "Οὒ"), ("wu", "ωὐ"), ("$wh´u", "Ωὕ")]
        got = {seq: a + b for seq, a, b in DIPHTHONGS}
        for seq, pair in cases:
            self.assertEqual(got.get(seq), pair, seq)
        # no typed form for words that are no diphthong: Ἅιδης, Ionic ὡυτός
        for seq in ("$h´ai", "hwu"):
            self.assertNotIn(seq, got)

    def test_every_diphthong_in_every_form_of_its_second_vowel(self):
        # what the conversion writes for the nine diphthongs, lower case and
        # capitalised, smooth or rough, with any accent or none
        text = {ch: r.text for ch, r in first_rows_by_char().items()}
        got = {seq: a + b for seq, a, b in DIPHTHONGS}
        for first in "αεουηωΑΕΟΥΗΩ":
            for second in "ιυ":
                if (first.lower() + second) not in ("αι", "αυ", "ει", "ευ", "οι", "ου", "υι", "ηυ", "ωυ"):
                    continue
                for breathing in ("\u0313", "\u0314"):
                    for accent in ("", "\u0301", "\u0300", "\u0342"):
                        vowel = unicodedata.normalize("NFC", second + breathing + accent)
                        with self.subTest(pair=first + vowel):
                            self.assertEqual(got.get(text[first] + text[vowel]), first + vowel)

    def test_texts_ending_in_a_grave_cell(self):
        # A stand-alone grave followed by a word that starts with a grave cell
        # would write the passage marker; only stand-alone marks end in "\".
        ending = [r for r in GREEK if r.text.endswith("\\")]
        self.assertTrue(all(r.group == "segno" for r in ending), ending)


class ChordTables(unittest.TestCase):

    def test_patterns(self):
        self.assertLessEqual(len(CHORDS6), 116)   # row 116 is never examined
        patterns = [c[1] for c in CHORDS6]
        self.assertEqual(len(patterns), len(set(patterns)))
        for cell, dots, what, code in CHORDS6:
            with self.subTest(cell=cell):
                self.assertRegex(dots, "^[01]{6}$")
                self.assertEqual(dots, "".join("1" if str(d) in cell else "0" for d in range(1, 7)))

    def test_eight_dot_keyboard_types_what_the_display_types(self):
        # braille8.tab: one row per cell typed on the display (BRLTTY's "char"
        # lines), keys F D S J K L A ; for dots 1 to 8.
        patterns = [c[1] for c in CHORDS8]
        self.assertEqual(len(patterns), len(set(patterns)))
        self.assertLessEqual(len(CHORDS8), 116)   # the rows the chord lookup examines
        for cell, dots, what, code in CHORDS8:
            with self.subTest(cell=cell):
                self.assertEqual(dots, "".join("1" if str(d) in cell else "0" for d in range(1, 9)))
                self.assertEqual(chr(code), what)
        self.assertEqual({c[0]: chr(c[3]) for c in CHORDS8},
                         {cell: ch for cell, ch in tf.TextTable().typed().items() if cell != "0"})
        # The six dots type what the 6-dot chord keyboard types, but for the
        # capital sign (a character here: dot 7 makes capitals) and the
        # apostrophe (the elision apostrophe, no delimiter inside a word).
        six = {c[0]: chr(c[3]) for c in CHORDS6 if c[3] != 19}
        eight = {c[0]: chr(c[3]) for c in CHORDS8 if "7" not in c[0] and "8" not in c[0]}
        self.assertEqual({k: v for k, v in eight.items() if six.get(k) != v}, {"46": "$", "3": "’"})
        self.assertEqual(set(six) - set(eight), set())

    def test_chords_of_the_greek_cells(self):
        by_pattern = {d: k for c, d, w, k in CHORDS6}
        cases = [("100000", "a"), ("100011", "û"), ("100111", "ô"), ("111101", "&"),
                 ("000100", "´"), ("000010", "˜"), ("000001", "\\"), ("001011", ")"),
                 ("110010", "h"), ("010010", ":"), ("001010", "*"), ("000111", "_"),
                 ("000011", "<"), ("011000", "·"), ("010001", ";"), ("010000", ","),
                 ("010011", "."), ("001000", "'")]
        for pattern, ch in cases:
            self.assertEqual(by_pattern[pattern], ord(ch), pattern)
        self.assertEqual(by_pattern["000101"], 19)  # capital sign

    def test_every_character_of_a_greek_text_can_be_chorded(self):
        chorded = {chr(k) for c, d, w, k in CHORDS6 if k != 19}
        # ß comes from the σ -> ς rule, ’ is the chord of ', ? types as itself,
        # upper-case letters through the capital sign, $ is the capital sign
        exempt = {"ß", "’", "‘", "?", "$"} | set('«»"“”…—')   # punctuation is typed
        for r in GREEK:
            if r.text.startswith("#"):   # an escape: typed as it is
                continue
            for ch in r.text:
                if ch in exempt or ch.isupper():
                    continue
                self.assertIn(ch, chorded, r)


class BrailleCells(unittest.TestCase):
    """What the braille display shows, through liblouis and the supplement."""

    def test_every_row_shows_its_cells(self):
        shown = tf.with_supplement([r.text for r in GREEK])
        for r, cells in zip(GREEK, shown):
            if r.text == '"':   # shown by its position, see the quotation marks test
                continue
            with self.subTest(r=r):
                self.assertEqual(cells, r.cells)

    def test_every_diphthong_shows_the_cells_of_its_characters(self):
        cell = {}
        for r in GREEK:
            if len(r.text) == 1 and not r.text.isupper():
                cell[r.text] = r.cells
        cell["$"] = "46"
        cell["h"] = "125"
        shown = tf.with_supplement([d[0] for d in DIPHTHONGS])
        for (seq, a, b), cells in zip(DIPHTHONGS, shown):
            with self.subTest(seq=seq):
                self.assertEqual(cells, "-".join(cell.get(c, {")": "356", "´": "4", "˜": "5", "\\": "6"}.get(c)) for c in seq))

    def test_every_chord_character_shows_its_cell(self):
        rows = [c for c in CHORDS6 if c[3] != 19]
        shown = tf.with_supplement([chr(c[3]) for c in rows])
        for (cell, dots, what, code), got in zip(rows, shown):
            self.assertEqual(got, cell, what)

    def test_cell_characters_keep_their_cell_in_every_context(self):
        chars = sorted({ch for r in GREEK if not r.text.startswith("#") for ch in r.text
                        if not ch.isupper() and ch != '"'}
                       | {chr(c[3]) for c in CHORDS6 if c[3] != 19} - {"'", ",", ".", ";"})
        own = dict(zip(chars, tf.with_supplement(chars)))
        known = {"a": "1", "$": "46", "h": "125", ")": "356", "´": "4", "*": "35",
                 "û": "156", "ô": "1456", " ": "0"}
        contexts = ["c", "aca", "ca", "ac", " ca", "$ca", "cc", "hca", ")ca", "´ca", "c*", "ûcô"]
        lines, expect = [], []
        for ch in chars:
            for ctx in contexts:
                line = ctx.replace("c", ch)
                lines.append(line.lstrip(" ") if line.startswith(" ") else line)
                expect.append("-".join(own[ch] if x == "c" else known[x]
                                       for x in (ctx.lstrip(" ") if ctx.startswith(" ") else ctx)))
        for line, want, got in zip(lines, expect, tf.with_supplement(lines)):
            with self.subTest(line=line):
                self.assertEqual(got, want)

    def test_quotation_marks_show_opening_and_closing_cells(self):
        # The straight quotation mark has the one cell grecunic.tab gives it,
        # wherever it stands (it never shows as the acute accent's dot 4).
        cases = [('"a"', "236-1-236"), ("«a»", "236-1-356"), ("“a”", "236-1-356"),
                 ('"´a$b"', "236-4-1-46-12-236"), ("a…", "1-256-256-256"), ("a—a", "1-36-36-1")]
        shown = tf.with_supplement([c for c, _ in cases])
        for (text, cells), got in zip(cases, shown):
            self.assertEqual(got, cells, text)

    def test_delimiters_show_the_greek_punctuation(self):
        cases = [(",", "2"), (".", "256"), ("'", "3"), (";", "26"), ("?", "26"),
                 ("·", "23"), ("’", "3")]
        shown = tf.with_supplement(["a" + c + "a" for c, _ in cases])
        for (c, cell), got in zip(cases, shown):
            self.assertEqual(got, "1-" + cell + "-1", c)


class AgreesWithLiblouisGreek(unittest.TestCase):
    """Same cells as liblouis's International Greek table, but for the listed
    differences of this code."""

    # characters that liblouis's Greek table does not define
    UNDEFINED_IN_LIBLOUIS = set("\u1fed\u1fc1\u1fcd\u1fce\u1fcf\u1fdd\u1fde\u1fdf\u0385"
                                "\u00b7\u02bc\u00ab\u00bb\u2026\u03dc\u03de\u03e0\u03db\u03da\u03d9\u03d8"
                                )

    # signs of editions, which this code writes with the Italian table's cells
    # (square brackets) or its own (@ before a bracket, | for the dot below,
    # < for the breve), and rows written as escapes
    OWN_SIGNS = set("[]\u0323\u3008\u3009\u27e6\u27e7\u02d8")

    def test_first_rows(self):
        rows = [r for r in first_rows_by_char().values()
                if r.char not in self.OWN_SIGNS and not r.text.startswith("#")]
        ours = tf.with_supplement([r.text for r in rows])
        theirs = tf.lou_translate("grc-international-en.utb", [r.char for r in rows])
        for r, a, b in zip(rows, ours, theirs):
            with self.subTest(r=r):
                if a == b:
                    continue
                marks = unicodedata.normalize("NFD", r.char)[1:]
                cap = "46-" if a.startswith("46-") else ""
                if r.char in BARE_SMOOTH:
                    self.assertEqual(cap + "356-" + a[len(cap):], b)
                elif "\u0308" in marks:       # diaeresis 25: this code's own cell
                    self.assertEqual(a.replace("25-", ""), b)
                elif "\u0306" in marks:       # breve 56: this code's own cell
                    self.assertEqual(a.replace("56-", ""), b)
                elif r.char == ";":           # liblouis reads it as an English semicolon
                    self.assertEqual(a, "26")
                elif r.char == '"':           # liblouis reads it as an English quote (5)
                    self.assertEqual(b, "5")
                else:
                    self.assertIn(r.char, self.UNDEFINED_IN_LIBLOUIS)
                    self.assertTrue(b.startswith("3-12567-1346"), b)   # its '\x escape


def display_cases():
    """The hand-checked rows of display_cells.txt: (path, direction, text, braille)."""
    rows = []
    with open(os.path.join(tf.HERE, "display_cells.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                rows.append(tuple(line.split("\t")))
    return rows


def every_character():
    """Every character the program puts into either pane from its tables:
    the Greek characters, the characters of their 6-dot texts and of the
    diphthongs, and what the chord keyboards type."""
    chars = {r.char for r in GREEK} | {ch for r in GREEK for ch in r.text} | {ch for d in DIPHTHONGS for ch in d[0]}
    chars |= {chr(c[3]) for c in CHORDS6 + CHORDS8 if c[3] != 19}
    return sorted(chars)


def is_greek(ch):
    return "\u0370" <= ch <= "\u03ff" or "\u1f00" <= ch <= "\u1fff"


class ScreenReaderTables(unittest.TestCase):

    def test_liblouis_accepts_the_table(self):
        env = dict(os.environ, LOUIS_TABLEPATH=tf.SCREENREADER_DIR + ",/usr/share/liblouis/tables")
        r = subprocess.run(["lou_checktable", "it-it-comp6-grc.utb"], capture_output=True, text=True, env=env)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("No errors found", r.stdout + r.stderr)

    @unittest.skipUnless(tf.brltty_available(), "BRLTTY's table tools (brltty-ttb, brltty-trtxt) are not installed")
    def test_brltty_accepts_the_table(self):
        # brltty-ttb reports a faulty line on standard error, with exit status 0.
        r = subprocess.run(["brltty-ttb", os.path.join(tf.SCREENREADER_DIR, "it-it-comp6-grc.ttb")],
                           capture_output=True, text=True)
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))

    def test_every_character_has_its_cells_on_both_paths(self):
        chars = every_character()
        shown = tf.with_supplement(chars)
        ttb = tf.TextTable()
        for ch, cells in zip(chars, shown):
            with self.subTest(ch=ch):
                # no escape of an undefined character ('\x....' in liblouis)
                self.assertFalse(cells.startswith("3-12567-1346-"), cells)
                self.assertIn(ch, ttb.cell)

    def test_a_character_of_one_cell_has_that_cell_on_both_paths(self):
        # (Greek letters follow the letter rule, below.)
        ttb = tf.TextTable()
        chars = sorted(c for c in ttb.cell if c != " " and unicodedata.category(c) not in ("Ll", "Lu", "Lt"))
        for ch, cells in zip(chars, tf.with_supplement(chars)):
            if "-" not in cells:
                with self.subTest(ch=ch):
                    self.assertEqual(ttb.cell[ch], cells)

    def test_greek_letters_in_one_cell(self):
        # Through BRLTTY a Greek letter is its letter's cell, with dot 7 when
        # the 6-dot text has the capital sign and dot 8 when the letter has
        # marks (the unwritten smooth breathing of a bare vowel included).
        ttb = tf.TextTable()
        letters = [r for r in first_rows_by_char().values() if unicodedata.category(r.char) in ("Ll", "Lu", "Lt")]
        for r, cells in zip(letters, tf.with_supplement([r.char for r in letters])):
            parts = cells.split("-")
            escaped = r.text.startswith("#")   # a variant letter, shown as the letter it is a form of
            capital = r.char.isupper() if escaped else parts[0] == "46"
            with self.subTest(r=r):
                one = ttb.cell[r.char]
                self.assertEqual("7" in one, capital)
                self.assertEqual("8" in one, len(unicodedata.normalize("NFD", r.char)) > 1)
                if not escaped:
                    self.assertIn(one.replace("7", "").replace("8", ""), parts)
        # Each letter is told from every other by dots 1-6, capital or not.
        base = {}
        for r in letters:
            name = r.name.split(" ")[0]
            base.setdefault(name, set()).add(ttb.cell[r.char].replace("7", "").replace("8", ""))
        self.assertTrue(all(len(cells) == 1 for cells in base.values()), base)
        # the one-way letters: stigma as digamma (archaic koppa goes with koppa by name)
        firsts = {name: cells.pop() for name, cells in base.items()}
        self.assertEqual(firsts.pop("stigma"), firsts["digamma"])
        self.assertEqual(len(set(firsts.values())), len(firsts))

    def test_signs_and_punctuation_are_told_apart(self):
        # Through BRLTTY every Greek sign and punctuation mark has a cell no
        # other one has, unless both stand for the same cells in 6 dots.
        ttb = tf.TextTable()
        signs = [r for r in first_rows_by_char().values() if unicodedata.category(r.char) not in ("Ll", "Lu", "Lt")]
        shown = dict(zip([r.char for r in signs], tf.with_supplement([r.char for r in signs])))
        by_cell = {}
        for r in signs:
            by_cell.setdefault(ttb.cell[r.char], set()).add(shown[r.char])
        for cell, cells in by_cell.items():
            self.assertEqual(len(cells), 1, (cell, cells))

    def test_typed_cells(self):
        # One character a cell: the 6-dot text's; the Greek characters and
        # the other characters of a cell are shown only.
        ttb = tf.TextTable()
        typed = ttb.typed()
        self.assertEqual(sum(d == "char" for d in ttb.directive.values()), len(typed))
        for cell, ch in typed.items():
            self.assertFalse(is_greek(ch), ch)
        chorded = {c[0]: chr(c[3]) for c in CHORDS6 if c[3] != 19}
        for cell, ch in chorded.items():
            with self.subTest(cell=cell):
                self.assertEqual(typed[cell], {"'": "\u2019"}.get(ch, ch))

    def test_hand_checked_cells(self):
        for path, direction, text, braille in display_cases():
            with self.subTest(path=path, text=text):
                if path == "liblouis":
                    self.assertIn(direction, ("shown", "both"))
                    self.assertEqual(tf.braille_of_cells(tf.with_supplement([text])[0]), braille)
                    if direction == "both":
                        self.assertEqual(tf.lou_back([braille])[0], text)
                elif not tf.brltty_available():
                    self.skipTest("BRLTTY's table tools are not installed")
                elif direction == "typed":
                    self.assertEqual(tf.brltty_translate([braille], typed=True)[0], text)
                else:
                    self.assertEqual(tf.brltty_translate([text])[0], braille)

    def test_liblouis_reads_back_the_6_dot_text_only(self):
        # Greek characters, capitals and digits are shown only: what the
        # display's keys type is the 6-dot text, whatever cells it sees.
        text = tf.read_text(os.path.join(tf.SCREENREADER_DIR, "it-it-comp6-grc.utb"))
        for line in text.splitlines():
            words = line.split("#")[0].split()
            if len(words) >= 2 and words[0] not in ("include", "noback", "nofor", "numsign"):
                ch = words[1]
                ch = chr(int(ch[2:], 16)) if ch.startswith("\\x") else ch
                with self.subTest(line=line):
                    self.assertFalse(is_greek(ch))
                    self.assertNotIn(ch, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")


class Coverage(unittest.TestCase):

    def test_every_greek_character_of_the_corpus_has_a_row(self):
        codes = {r.char for r in GREEK}
        files = sorted(glob.glob(os.path.join(tf.CORPUS_DIR, "*.txt")))
        self.assertTrue(files)
        for path in files:
            text = unicodedata.normalize("NFC", tf.read_text(path))
            greek = {c for c in text if ord(c) > 0x0384 or c in "\u02bc\u00b7\u0384"}
            self.assertFalse(greek - codes, path)

    def test_blocks(self):
        codes = {r.char for r in GREEK}
        wanted = set("\u003b\u00af\u00b7\u2019\u02bc\u037a\u0384\u0385\u1fbd\u1fbf\u1fc0\u1ffe\u1fef")
        for c in list(range(0x0386, 0x03CF)) + list(range(0x1F00, 0x1FFF)):
            ch = chr(c)
            if unicodedata.category(ch) in ("Ll", "Lu", "Lt", "Sk") \
                    and unicodedata.normalize("NFC", ch) == ch:
                wanted.add(ch)
        wanted |= set("ϝϜϟϞϡϠϛϚϙϘ«»\"“”…—")
        self.assertEqual(wanted - codes, set())
        # rows never written by a conversion of normalised text
        self.assertFalse({c for c in codes if unicodedata.normalize("NFC", c) != c} - {"\u1fef"})


class Generator(unittest.TestCase):

    def test_committed_files_are_the_generator_output(self):
        with tempfile.TemporaryDirectory() as out, tempfile.TemporaryDirectory() as docs:
            subprocess.run([sys.executable, os.path.join(tf.SOURCE_DIR, "tools", "gen-tables.py"),
                            "--out", out, "--docs", docs], check=True, capture_output=True)
            for made, committed in ((out, tf.DATA_DIR), (docs, os.path.join(tf.SOURCE_DIR, "docs"))):
                files = sorted(os.path.relpath(p, made) for p in glob.glob(os.path.join(made, "**", "*"), recursive=True)
                               if os.path.isfile(p))
                self.assertTrue(files)
                for rel in files:
                    with self.subTest(file=rel):
                        self.assertTrue(filecmp.cmp(os.path.join(made, rel), os.path.join(committed, rel),
                                                    shallow=False), "run python3 tools/gen-tables.py")


class InformationFile(unittest.TestCase):

    def test_version_line_and_encoding(self):
        raw = tf.read_bytes(os.path.join(tf.DATA_DIR, "ifv.ver"))
        text = raw.decode("cp1252")            # strict: every byte is a Windows-1252 character
        self.assertNotIn("\ufffd", text)
        lines = text.split("\r\n")
        self.assertNotIn("\n", "".join(lines))   # CR LF throughout
        first = lines[0]
        p = first.find("$Rev::") + 1
        q = first.find(") $") + 1
        self.assertGreater(p, 0)
        self.assertGreater(q, 13)
        revision = first[p - 1 + 6:p - 1 + 9].strip()
        date = first[q - 1 - 12:q - 1]
        title = "Punctilla - versione 1." + revision + " del " + date
        self.assertRegex(title, r"^Punctilla - versione 1\.\d+ del \d\d [a-z]{3}\. \d{4}$")
        for name in ("it-it-comp6-grc.utb", "it-it-comp6-grc.ttb"):
            self.assertIn(name, text)
            self.assertTrue(os.path.exists(os.path.join(tf.SCREENREADER_DIR, name)))

    def test_names_the_find_dialogs_check_box(self):
        text = tf.read_bytes(os.path.join(tf.DATA_DIR, "ifv.ver")).decode("cp1252")
        find = next(line for line in text.split("\r\n") if "Ctrl+T: trova" in line)
        self.assertIn('"Ignora accenti e spiriti" (Alt+A)', find)


if __name__ == "__main__":
    unittest.main()
