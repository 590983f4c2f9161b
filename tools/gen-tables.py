#!/usr/bin/env python3
"""Writes Punctilla's Greek character data from the rules below.

    python3 tools/gen-tables.py            # rewrites data/ in place
    python3 tools/gen-tables.py --out DIR  # writes the same files under DIR

Files written (8-bit files in Windows-1252 with CR LF line ends):
    grecunic.tab     the Greek characters: name, Beta Code key, code, 6-dot text
    dittonghi.tab    word-initial diphthongs in 6-dot braille
    braille6.tab     chord patterns (keys F D S J K L) and the character each gives
    braille8.tab     the same patterns with dots 7 and 8 off
    screenreader/it-it-comp6-grc.utb   liblouis supplement to the Italian 6-dot table
    screenreader/it-it-comp6-grc.ttb   BRLTTY text table with the same cells

The braille code is the International Greek braille code for Ancient Greek in
its decomposed form: one cell per letter, breathing, diaeresis, accent and
length marks as cells before the letter, iota subscript after it, the capital
sign before everything.  Each cell is written with the character that the
Italian 6-dot computer braille table shows as that cell, plus a few characters
that the supplement table adds (acute, circumflex, eta, theta, final sigma,
ano teleia, elision apostrophe).

Only the Python standard library is used.  The output depends on nothing but
this file (and the Unicode data of the running Python, which for the Greek
blocks has not changed since Unicode 4.1).
"""

import argparse
import os
import sys
import unicodedata

# ---------------------------------------------------------------------------
# Cells and the characters that stand for them
# ---------------------------------------------------------------------------

# cell (dot numbers) -> character of the 6-dot text.  The characters of the
# Italian table, except 4 5 156 1456 (no usable Italian character) and 23
# (the Italian ";" is a delimiter; the ano teleia gets the middle dot).
CELL_CHAR = {
    "1": "a", "2": ",", "3": "'", "4": "\u00b4", "5": "\u02dc", "6": "\\",
    "12": "b", "13": "k", "14": "c", "15": "e", "23": "\u00b7", "24": "i",
    "25": ":", "26": ";", "34": "|", "35": "*", "36": "-", "45": ">",
    "46": "$", "56": "<",
    "123": "l", "124": "f", "125": "h", "134": "m", "135": "o", "136": "u",
    "145": "d", "156": "\u00fb", "234": "s", "235": "!", "236": "(",
    "245": "j", "256": ".", "345": "@", "346": "\u00f2", "356": ")",
    "456": "_",
    "1234": "p", "1235": "r", "1236": "v", "1245": "g", "1345": "n",
    "1346": "x", "1356": "z", "1456": "\u00f4", "2345": "t", "2346": "^",
    "2356": "=", "2456": "w", "3456": "#",
    "12345": "q", "12346": "&", "12356": "[", "13456": "y", "23456": "]",
    "123456": "%",
}

CAPITAL = CELL_CHAR["46"]      # $
ROUGH = CELL_CHAR["125"]       # h
SMOOTH = CELL_CHAR["356"]      # )
DIAERESIS = CELL_CHAR["25"]    # :
ACUTE = CELL_CHAR["4"]         # ´
CIRCUMFLEX = CELL_CHAR["5"]    # ˜
GRAVE = CELL_CHAR["6"]         # \
IOTA_SUB = CELL_CHAR["35"]     # *
LONG = CELL_CHAR["456"]        # _
SHORT = CELL_CHAR["56"]        # <
FINAL_SIGMA = "\u00df"         # ß, cell 234 like σ but a character of its own
ANO_TELEIA = CELL_CHAR["23"]   # ·
ELISION = "\u2019"             # ’, cell 3 without being a delimiter
QUESTION = "?"                 # cell 26; ";" is a delimiter of the 6-dot text

# Rows the program reads from dittonghi.tab.
DIPHTHONG_CAPACITY = 301

# Character of the chord keyboard that stands for the capital sign.
CAPITAL_SIGN_CODE = 19

# ---------------------------------------------------------------------------
# Letters: Beta Code base, braille cell, Italian name
# ---------------------------------------------------------------------------

# small letter -> (Beta Code base, cell, Italian name).  The capital takes the
# upper-case Beta base, the capital sign and " maiuscola".
LETTERS = {
    "\u03b1": ("a", "1", "alfa"),
    "\u03b2": ("b", "12", "beta"),
    "\u03b3": ("g", "1245", "gamma"),
    "\u03b4": ("d", "145", "delta"),
    "\u03b5": ("e", "15", "epsilon"),
    "\u03b6": ("z", "1356", "zeta"),
    "\u03b7": ("h", "156", "eta"),
    "\u03b8": ("q", "1456", "theta"),
    "\u03b9": ("i", "24", "iota"),
    "\u03ba": ("k", "13", "kappa"),
    "\u03bb": ("l", "123", "lambda"),
    "\u03bc": ("m", "134", "mi"),
    "\u03bd": ("n", "1345", "ni"),
    "\u03be": ("c", "1346", "csi"),
    "\u03bf": ("o", "135", "omicron"),
    "\u03c0": ("p", "1234", "pi"),
    "\u03c1": ("r", "1235", "rho"),
    "\u03c3": ("s", "234", "sigma"),
    "\u03c2": ("j", None, "sigma finale"),
    "\u03c4": ("t", "2345", "tau"),
    "\u03c5": ("u", "136", "ipsilon"),
    "\u03c6": ("f", "124", "phi"),
    "\u03c7": ("x", "12346", "chi"),
    "\u03c8": ("y", "13456", "psi"),
    "\u03c9": ("w", "2456", "omega"),
}

# Archaic letters (small, capital, Beta key of the small one, cell, name).  The
# Beta Code numeral letters are #1 #2 #3 #5 and *#n for their capitals.
# Stigma and archaic koppa share the cells of digamma and koppa and come back
# from braille as those (their rows come later).
ARCHAIC = [
    ("\u03dd", "\u03dc", "v", "1236", "digamma"),
    ("\u03df", "\u03de", "#1", "12345", "coppa"),
    ("\u03e1", "\u03e0", "#5", "2346", "sampi"),
    ("\u03db", "\u03da", "#2", "1236", "stigma"),
    ("\u03d9", "\u03d8", "#3", "12345", "coppa arcaica"),
]
# The variant forms ϲ Ϲ ϐ ϑ ϕ ϖ have no rows: the table is full (351 rows at
# most), and rows for the punctuation below matter more.

# The smooth breathing is left unwritten exactly on these characters: the
# conversion back to Unicode puts it on a word-initial bare vowel by itself.
BARE_SMOOTH = "\u1f00\u1f10\u1f20\u1f30\u1f40\u1f50\u1f60" \
              "\u1f08\u1f18\u1f28\u1f38\u1f48\u1f68"

# Combining marks -> role
M_SMOOTH, M_ROUGH, M_DIAER = "\u0313", "\u0314", "\u0308"
M_ACUTE, M_GRAVE, M_CIRC = "\u0301", "\u0300", "\u0342"
M_IOTA, M_LONG, M_SHORT = "\u0345", "\u0304", "\u0306"

BREATHING_KEY = {M_SMOOTH: ")", M_ROUGH: "(", M_DIAER: "+"}
ACCENT_KEY = {M_ACUTE: "/", M_CIRC: "=", M_GRAVE: "\\"}
LENGTH_KEY = {M_LONG: "%26", M_SHORT: "%27"}

ACCENT_CELL = {M_ACUTE: ACUTE, M_CIRC: CIRCUMFLEX, M_GRAVE: GRAVE}
LENGTH_CELL = {M_LONG: LONG, M_SHORT: SHORT}

MARK_NAME = {
    M_SMOOTH: "spirito dolce", M_ROUGH: "spirito aspro", M_DIAER: "dieresi",
    M_ACUTE: "accento acuto", M_GRAVE: "accento grave",
    M_CIRC: "accento circonflesso",
}
LENGTH_NAME = {M_LONG: "lunga", M_SHORT: "breve"}


def join_names(names):
    """'A', 'A e B', 'A, B e C'."""
    if len(names) <= 1:
        return "".join(names)
    return ", ".join(names[:-1]) + " e " + names[-1]


class Row:
    """One line of grecunic.tab."""

    def __init__(self, char, name, key, text, group, cells=""):
        self.char = char      # the Unicode character (one UTF-16 unit)
        self.name = name      # spoken Italian name
        self.key = key        # Beta Code key
        self.text = text      # 6-dot text (characters)
        self.group = group    # short Italian label, carried into the detail line
        self.cells = cells    # dot numbers of the text, "356-4-1"


# Cells of the punctuation rows as the display shows them (the Italian table
# for « » and ", whose cells follow the position: 236 before a word, 356 after
# it; the supplement for the others).
PUNCTUATION_CELLS = {"\u00ab": "236", "\u00bb": "356", "\u0022": "236",
                     "\u201c": "236", "\u201d": "356", "\u2026": "256-256-256",
                     "\u2014": "36-36"}


def cells_of(text):
    inverse = {c: d for d, c in CELL_CHAR.items()}
    inverse[FINAL_SIGMA] = "234"
    inverse[ELISION] = "3"
    inverse[QUESTION] = "26"
    inverse.update(PUNCTUATION_CELLS)
    out = []
    for ch in text:
        if ch in inverse:
            out.append(inverse[ch])
        elif ch.isupper() and ch.lower() in inverse:
            out.append("46-" + inverse[ch.lower()])
        else:
            raise ValueError("no cell for %r" % ch)
    return "-".join(out)


def split_letter(ch):
    """Base letter and the set of marks of a precomposed Greek letter."""
    nfd = unicodedata.normalize("NFD", ch)
    return nfd[0], nfd[1:]


def letter_info(base):
    small = base.lower()
    if small not in LETTERS:
        raise ValueError("no letter %r" % base)
    beta, cell, name = LETTERS[small]
    letter = FINAL_SIGMA if small == "\u03c2" else CELL_CHAR[cell]
    upper = base != small
    return beta.upper() if upper else beta, letter, name, upper


def greek_row(ch, group):
    """Row of a Greek letter, with or without marks, from its decomposition."""
    base, marks = split_letter(ch)
    beta, letter, name, upper = letter_info(base)
    breathing = [m for m in marks if m in BREATHING_KEY]
    accent = [m for m in marks if m in ACCENT_KEY]
    length = [m for m in marks if m in LENGTH_KEY]
    iota = M_IOTA in marks
    assert len(breathing) <= 1 and len(accent) <= 1 and len(length) <= 1, ch
    assert set(marks) <= set(BREATHING_KEY) | set(ACCENT_KEY) | set(LENGTH_KEY) | {M_IOTA}, ch

    # Beta Code key: base + (length | breathing/diaeresis + accent + iota)
    if length:
        key = beta + LENGTH_KEY[length[0]]
    else:
        key = beta + "".join(BREATHING_KEY[m] for m in breathing) \
            + "".join(ACCENT_KEY[m] for m in accent) + ("|" if iota else "")

    # 6-dot text: capital, breathing, diaeresis, accent, length, letter, iota
    pre, post = "", ""
    for m in breathing:
        if m == M_ROUGH:
            if base.lower() == "\u03c1":
                post += ROUGH          # ῥ: rho, then the rough breathing
            else:
                pre += ROUGH
        elif m == M_SMOOTH:
            if ch not in BARE_SMOOTH:
                pre += SMOOTH
        else:
            pre += DIAERESIS
    pre += "".join(ACCENT_CELL[m] for m in accent)
    pre += "".join(LENGTH_CELL[m] for m in length)
    text = (CAPITAL if upper else "") + pre + letter + post + (IOTA_SUB if iota else "")

    # Name: letter [maiuscola] [lunga|breve] [con marks]
    words = name + (" maiuscola" if upper else "")
    if length:
        words += " " + LENGTH_NAME[length[0]]
    mark_names = [MARK_NAME[m] for m in breathing] + [MARK_NAME[m] for m in accent]
    if iota:
        mark_names.append("iota ascritto" if upper else "iota sottoscritto")
    if mark_names:
        words += " con " + join_names(mark_names)
    return Row(ch, words, key, text, group)


def is_nfc_stable(ch):
    return unicodedata.normalize("NFC", ch) == ch


# Stand-alone marks and punctuation, in file order: (char, key, text, name).
# The elision apostrophe U+02BC that digital editions use comes before U+2019,
# so that the 6-dot text ’ comes back as it.
STANDALONE = [
    ("\u1fbf", ")", SMOOTH, None),
    ("\u1ffe", "(", ROUGH, None),
    ("\u0384", "/", ACUTE, None),
    ("\u1fef", "\\", GRAVE, None),
    ("\u1fc0", "=", CIRCUMFLEX, None),
    ("\u037a", "|", IOTA_SUB, "iota sottoscritto"),
    ("\u1fed", "+\\", DIAERESIS + GRAVE, None),
    ("\u1fc1", "+=", DIAERESIS + CIRCUMFLEX, None),
    ("\u1fcd", ")\\", SMOOTH + GRAVE, None),
    ("\u1fce", ")/", SMOOTH + ACUTE, None),
    ("\u1fcf", ")=", SMOOTH + CIRCUMFLEX, None),
    ("\u1fdd", "(\\", ROUGH + GRAVE, None),
    ("\u1fde", "(/", ROUGH + ACUTE, None),
    ("\u1fdf", "(=", ROUGH + CIRCUMFLEX, None),
    ("\u0385", "+/", DIAERESIS + ACUTE, None),
    ("\u003b", ";", QUESTION, "punto interrogativo greco"),
    ("\u00b7", ":", ANO_TELEIA, "punto in alto"),
    ("\u02bc", "'", ELISION, "apostrofo"),
    ("\u2019", "'", ELISION, "apostrofo"),
    ("\u1fbd", "'", ELISION, "coronide"),
    ("\u00af", "%26", LONG, "segno di lunga"),
    # Punctuation of Greek texts that the conversion back to Unicode would
    # drop without a row (it keeps only what a row or a delimiter gives).
    ("\u00ab", "\u00ab", "\u00ab", "virgolette basse aperte"),
    ("\u00bb", "\u00bb", "\u00bb", "virgolette basse chiuse"),
    ("\u0022", "\u0022", "\u0022", "virgolette"),
    ("\u201c", "\u201c", "\u201c", "virgolette alte aperte"),
    ("\u201d", "\u201d", "\u201d", "virgolette alte chiuse"),
    ("\u2026", "\u2026", "\u2026", "puntini di sospensione"),
    ("\u2014", "_", "\u2014", "lineetta"),
]

KEY_MARK = {")": M_SMOOTH, "(": M_ROUGH, "+": M_DIAER,
            "/": M_ACUTE, "=": M_CIRC, "\\": M_GRAVE}


def standalone_name(key):
    return join_names([MARK_NAME[KEY_MARK[k]] for k in key])


def greek_rows():
    rows = []
    # 1 small letters, final sigma right after sigma
    small = [chr(c) for c in range(0x03B1, 0x03CA) if c != 0x03C2]
    small.insert(small.index("\u03c3") + 1, "\u03c2")
    rows += [greek_row(c, "minuscola") for c in small]
    # 2 capitals
    rows += [greek_row(chr(c), "maiuscola") for c in range(0x0391, 0x03AA) if c != 0x03A2]
    # 3 letters with tonos or dialytika of the Greek block
    tonos = [0x0386, 0x0388, 0x0389, 0x038A, 0x038C, 0x038E, 0x038F, 0x0390,
             0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF, 0x03B0,
             0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE]
    rows += [greek_row(chr(c), "tonos") for c in tonos]
    # 4 every letter of Greek Extended that normalisation leaves as it is
    #   (the oxia letters are replaced by their tonos twins of group 3 wherever
    #   text enters the program, so a row of theirs would never be used)
    for c in range(0x1F00, 0x1FFD):
        ch = chr(c)
        if unicodedata.category(ch) not in ("Ll", "Lu", "Lt"):
            continue
        if c == 0x1FBE or not is_nfc_stable(ch):
            continue
        rows.append(greek_row(ch, "politonica"))
    # 5 stand-alone marks and punctuation
    for ch, key, text, name in STANDALONE:
        rows.append(Row(ch, name or standalone_name(key), key, text, "segno"))
    # 6 archaic letters and variants
    for small_ch, cap_ch, beta, cell, name in ARCHAIC:
        rows.append(Row(small_ch, name, beta, CELL_CHAR[cell], "arcaica"))
        if cap_ch:
            cap_key = "*" + beta if beta.startswith("#") else beta.upper()
            rows.append(Row(cap_ch, name + " maiuscola", cap_key,
                            CAPITAL + CELL_CHAR[cell], "arcaica"))
    # 7 explicit smooth breathing on the 13 bare-smooth characters, for a
    #   smooth breathing typed inside a word (crasis)
    for ch in BARE_SMOOTH:
        r = greek_row(ch, "dolce esplicito")
        upper = r.text.startswith(CAPITAL)
        r.text = (CAPITAL if upper else "") + SMOOTH + r.text[len(CAPITAL) if upper else 0:]
        rows.append(r)
    # 8 chord aliases: the braille character of η θ χ typed as a Beta key
    for ch, key in (("\u03b7", "\u00fb"), ("\u03b8", "\u00f4"), ("\u03c7", "&"),
                    ("\u0397", "\u00db"), ("\u0398", "\u00d4")):
        r = greek_row(ch, "accordo")
        r.key = key
        rows.append(r)
    # 9 capitals written with an upper-case braille letter, as the chord
    #   keyboard's capital sign gives them in the 6-dot pane
    caps = [chr(c) for c in range(0x0391, 0x03AA) if c != 0x03A2] + ["\u03dc", "\u03de"]
    for ch in caps:
        r = next(x for x in rows if x.char == ch)
        letter = r.text[len(CAPITAL):]
        if len(letter) == 1 and "a" <= letter <= "z":
            rows.append(Row(ch, r.name, r.key, letter.upper(), "maiuscola da accordo"))
    for r in rows:
        r.cells = cells_of(r.text)
    return rows


# ---------------------------------------------------------------------------
# Diphthongs
# ---------------------------------------------------------------------------

def compose(base, *marks):
    ch = unicodedata.normalize("NFC", base + "".join(marks))
    assert len(ch) == 1, (base, marks)
    return ch


def diphthong_rows(text_of):
    """(sixDot, first, second, form) in file order: longest first."""
    out = []

    def add(first, second_base, variants, typed_variants):
        # variants: tuple of marks put on the second vowel
        first_text = text_of[first]
        upper = first_text.startswith(CAPITAL)
        letters = first_text + text_of[second_base]   # "$a" + "i"
        for marks in variants:
            second = compose(second_base, *marks) if marks else compose(second_base, M_SMOOTH)
            out.append((first_text + text_of[second], first, second, "conversione"))
        for marks in typed_variants:
            second = compose(second_base, *marks)
            signs = "".join(ROUGH if m == M_ROUGH else ACCENT_CELL[m] for m in marks
                            if m != M_SMOOTH)
            seq = (CAPITAL + signs + letters[len(CAPITAL):]) if upper else signs + letters
            out.append((seq, first, second, "digitata"))

    # Every diphthong in every form its second vowel takes at a word start:
    # smooth or rough, no accent, acute, grave or circumflex, lower case and
    # capitalised, so that each comes back with the breathing where it was.
    smooth = [(M_SMOOTH, M_ACUTE), (M_SMOOTH, M_GRAVE), (M_SMOOTH, M_CIRC)]
    rough = [(M_ROUGH,), (M_ROUGH, M_ACUTE), (M_ROUGH, M_GRAVE), (M_ROUGH, M_CIRC)]
    all8 = [()] + smooth + rough
    typed7 = smooth + rough
    pairs = [("\u03b1", "\u03b9"), ("\u03b1", "\u03c5"), ("\u03b5", "\u03b9"),
             ("\u03b5", "\u03c5"), ("\u03bf", "\u03b9"), ("\u03bf", "\u03c5"),
             ("\u03c5", "\u03b9"), ("\u03b7", "\u03c5"), ("\u03c9", "\u03c5")]
    # Typed forms that would capture a frequent word that is no diphthong:
    # Ionic crasis ὡυτός (ω with the rough breathing, then υ) and Ἅιδης (Α
    # with rough breathing and acute, ι written as a letter).
    untyped = {("\u03c9", "\u03c5"), ("\u03a9", "\u03c5")}
    untyped_marks = {("\u0391", "\u03b9", (M_ROUGH, M_ACUTE))}
    for case in (str.lower, str.upper):
        for a, b in pairs:
            first = case(a)
            typed = [] if (first, b) in untyped else \
                [m for m in typed7 if (first, b, m) not in untyped_marks]
            add(first, b, all8, typed)

    seen, unique = set(), []
    for row in out:
        if row[0] in seen:
            continue
        seen.add(row[0])
        unique.append(row)
    unique.sort(key=lambda r: -len(r[0]))       # stable: longest first
    return unique


# ---------------------------------------------------------------------------
# Chord tables
# ---------------------------------------------------------------------------

def chord_pattern(cell):
    """Dot numbers -> "0"/"1" string in the key order F D S J K L (dots 1-6)."""
    return "".join("1" if str(d) in cell else "0" for d in range(1, 7))


def chord_rows():
    order = sorted(CELL_CHAR, key=lambda d: (len(d), d))
    rows = []
    for cell in order:
        ch = CELL_CHAR[cell]
        if cell == "46":
            rows.append((cell, chord_pattern(cell), "maiuscola", CAPITAL_SIGN_CODE))
        else:
            rows.append((cell, chord_pattern(cell), ch, ord(ch)))
    return rows


# ---------------------------------------------------------------------------
# Screen-reader tables
# ---------------------------------------------------------------------------

# Characters the supplement defines, with their cells and what they are.
SUPPLEMENT_BEFORE = [   # overrides of the Italian table: must come first
    ("sign", "\u00b4", "4", "acute accent (Italian table: 1256)"),
    ("punctuation", ";", "26", "Greek question mark (Italian table: 23)"),
]
SUPPLEMENT_AFTER = [
    ("sign", "\u02dc", "5", "circumflex"),
    ("lowercase", "\u00fb", "156", "eta"),
    ("lowercase", "\u00f4", "1456", "theta"),
    ("lowercase", "\u00df", "234", "final sigma"),
    ("punctuation", "\u00b7", "23", "ano teleia"),
    ("punctuation", "\u2019", "3", "elision apostrophe, koronis"),
    ("punctuation", "-", "36", "hyphen"),
    ("punctuation", "\u201c", "236", "left double quotation mark, as \u00ab"),
    ("punctuation", "\u201d", "356", "right double quotation mark, as \u00bb"),
    ("punctuation", "\u2026", "256-256-256", "ellipsis: three full stops"),
    ("punctuation", "\u2014", "36-36", "dash"),
]

# Cells of the Italian 6-dot computer table for the characters it shows as a
# single cell (liblouis it-it-comp6.utb); the BRLTTY table repeats them, and
# gives upper-case letters and digits the 8-dot Italian cells (letter + dot 7,
# digits as in it-it-comp8.utb), since a BRLTTY text table has one cell per
# character.
ITALIAN_SINGLE = {
    "!": "235", '"': "4", "#": "3456", "$": "46", "%": "123456", "&": "12346",
    "'": "3", "(": "236", ")": "356", "*": "35", "+": "235", ",": "2",
    ".": "256", "/": "256", ":": "25", ";": "23", "<": "56", "=": "2356",
    ">": "45", "?": "26", "@": "345", "[": "12356", "\\": "6", "]": "23456",
    "^": "2346", "_": "456", "`": "345", "{": "12356", "|": "34",
    "}": "23456", "~": "2346", "\u00ab": "236", "\u00b0": "356",
    "\u00bb": "356", "\u00b4": "1256", "\u00e0": "12356", "\u00e8": "2346",
    "\u00e9": "123456", "\u00ec": "34", "\u00f2": "346", "\u00f3": "346",
    "\u00f9": "23456",
}
ITALIAN_LETTERS = {chr(0x61 + i): c for i, c in enumerate(
    "1 12 14 145 15 124 1245 125 24 245 13 123 134 1345 135 1234 12345 1235 "
    "234 2345 136 1236 2456 1346 13456 1356".split())}
DIGITS_8DOT = dict(zip("0123456789", "346 16 126 146 1456 156 1246 12456 1256 246".split()))


def screenreader_cells():
    """Character -> cell of the BRLTTY table (the liblouis view, one cell each)."""
    cells = dict(ITALIAN_SINGLE)
    cells.update(ITALIAN_LETTERS)
    for kind, ch, cell, _ in SUPPLEMENT_BEFORE + SUPPLEMENT_AFTER:
        if "-" not in cell:      # one cell a character in a BRLTTY table
            cells[ch] = cell
    for ch, cell in ITALIAN_LETTERS.items():
        cells[ch.upper()] = cell + "7"
    cells.update(DIGITS_8DOT)
    return cells


def utb_text():
    lines = [
        "# Punctilla: Greek 6-dot braille on top of the Italian 6-dot computer table.",
        "#",
        "# The editor's 6-dot pane writes Ancient Greek in the International Greek",
        "# braille code with the characters of the Italian table; this table adds",
        "# the few characters that the Italian table lacks or shows otherwise.",
        "# liblouis keeps the first definition of a character, so the two",
        "# overrides stand before the include.",
        "# Use: lou_translate unicode.dis,it-it-comp6-grc.utb",
        "",
    ]
    for kind, ch, cell, what in SUPPLEMENT_BEFORE:
        lines.append("%s \\x%04X %s\t# %s" % (kind, ord(ch), cell, what))
    lines.append("include it-it-comp6.utb")
    for kind, ch, cell, what in SUPPLEMENT_AFTER:
        lines.append("%s \\x%04X %s\t# %s" % (kind, ord(ch), cell, what))
    return "\n".join(lines) + "\n"


def ttb_text():
    cells = screenreader_cells()
    lines = [
        "# Punctilla: Greek 6-dot braille for BRLTTY (and Orca through BRLTTY).",
        "#",
        "# The same cells as it-it-comp6-grc.utb (the Italian 6-dot computer table",
        "# with the Greek supplement) for every character that table shows as one",
        "# cell; upper-case letters and digits, which the 6-dot table writes with",
        "# two cells, get the Italian 8-dot cells (letter + dot 7; digits).",
        "# Copy to /etc/brltty/Text/ and select it as text table",
        "# (brltty -t it-it-comp6-grc, or text-table in brltty.conf).",
        "",
        "char \\x20\t(        )  # space",
    ]
    for ch in sorted(cells, key=ord):
        esc = ("\\x%02X" % ord(ch)) if ord(ch) < 0x100 else ("\\u%04X" % ord(ch))
        dots = "".join(d if d in cells[ch] else " " for d in "12345678")
        lines.append("char %s\t(%s)  # %s" % (esc, dots, ch))
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# Writing
# ---------------------------------------------------------------------------

def codes(text):
    return "".join("#%d" % ord(c) for c in text)


def main_cell(row):
    """Cell of the letter of a row (the last cell for a mark or punctuation)."""
    cells = row.cells.split("-")
    if len(cells) > 1 and row.text.endswith(IOTA_SUB):
        cells.pop()
    if len(cells) > 1 and row.text.endswith(ROUGH) and split_letter(row.char)[0] in "\u03c1\u03a1":
        cells.pop()
    return cells[-1]


def grecunic_lines(rows):
    lines = []
    for r in rows:
        assert len(r.char) == 1 and ord(r.char) <= 0xFFFF
        assert "&" not in r.name
        chord = chord_pattern(main_cell(r))
        fields = [
            r.key,                       # 1 Beta Code key
            "U+%04X" % ord(r.char),      # 2 code, for the reader of the file
            r.cells,                     # 3 cells of the 6-dot text
            r.group,                     # 4 kind of row
            chord,                       # 5 chord of the letter's cell (F D S J K L)
            "0",                         # 6 spare
            str(ord(r.char)),            # 7 Unicode code
            "0",                         # 8 spare
            codes(r.text),               # 9 6-dot text as codes
        ]
        rest = "\t".join(fields[1:])
        assert len(rest) <= 100, (r.name, rest)    # the loader reads 100 characters
        lines.append(r.name + "&" + "\t".join(fields))
    return lines


def write(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = "".join(line + "\r\n" for line in lines).encode("cp1252")
    with open(path, "wb") as f:
        f.write(data)


def write_utf8(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def generate(out):
    rows = greek_rows()
    text_of = {}
    for r in rows:
        text_of.setdefault(r.char, r.text)
    diph = diphthong_rows(text_of)
    chords = chord_rows()

    assert len(rows) <= 351, len(rows)
    assert len(diph) <= DIPHTHONG_CAPACITY, len(diph)
    assert len(chords) <= 116, len(chords)

    write(os.path.join(out, "grecunic.tab"), grecunic_lines(rows))
    write(os.path.join(out, "dittonghi.tab"),
          ["%s\t%d\t%d" % (seq, ord(a), ord(b)) for seq, a, b, _ in diph])
    write(os.path.join(out, "braille6.tab"),
          ["%s\t%s\t%s\t%d" % (cell, pat, name, code) for cell, pat, name, code in chords])
    write(os.path.join(out, "braille8.tab"),
          ["%s\t%s00\t%s\t%d" % (cell, pat, name, code) for cell, pat, name, code in chords])
    write_utf8(os.path.join(out, "screenreader", "it-it-comp6-grc.utb"), utb_text())
    write_utf8(os.path.join(out, "screenreader", "it-it-comp6-grc.ttb"), ttb_text())
    return rows, diph, chords


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "data"),
                        help="folder to write into (default: data/ of the checkout)")
    args = parser.parse_args(argv)
    rows, diph, chords = generate(args.out)
    print("grecunic.tab %d rows, dittonghi.tab %d rows, braille6.tab %d rows"
          % (len(rows), len(diph), len(chords)))


if __name__ == "__main__":
    main(sys.argv[1:])
