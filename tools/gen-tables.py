#!/usr/bin/env python3
"""Writes Punctilla's Greek character data from the rules below.

    python3 tools/gen-tables.py            # rewrites data/ and docs/braille-display-cells.md in place
    python3 tools/gen-tables.py --out DIR --docs DIR2  # writes the same files under DIR and DIR2

Files written (8-bit files in Windows-1252 with CR LF line ends):
    grecunic.tab     the Greek characters: name, Beta Code key, code, 6-dot text
    dittonghi.tab    word-initial diphthongs in 6-dot braille
    braille6.tab     chord patterns (keys F D S J K L) and the character each gives
    braille8.tab     8-dot chord patterns (F D S J K L A ;): what the display's keys type
    screenreader/it-it-comp6-grc.utb   liblouis table of both panes for the braille display
    screenreader/it-it-comp6-grc.ttb   BRLTTY text table of both panes, one 8-dot cell each
    (with --docs) braille-display-cells.md   every character with its cells on both paths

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
ELISION_2019 = "\u2018"        # ‘, cell 3 too: the elision apostrophe U+2019, told from U+02BC
QUESTION = "?"                 # cell 26; ";" is a delimiter of the 6-dot text

# ---------------------------------------------------------------------------
# Every character keeps a 6-dot form that comes back as it
# ---------------------------------------------------------------------------
#
# A character of the Unicode text is written in the 6-dot text as
#   - its row's text, when it has a row (the braille code's own cells);
#   - itself, when it has no row and Windows-1252 holds it (Latin letters,
#     digits and most punctuation, inside the passages between the two
#     backslashes; typographic signs such as the dagger outside them);
#   - otherwise an escape: "#" and the four hexadecimal digits of its UTF-16
#     code in lower case ("#2e00" for the sign, "#0101" for a Latin a with
#     macron; a character beyond the first 65536 is two escapes, one for each
#     half of its surrogate pair). The conversion back turns every "#" with
#     four such digits into the character, inside a passage and outside it.
#     Inside a passage a real "#" and a backslash are written as escapes too,
#     so that nothing there is misread. Escapes neither open nor close a
#     passage, so a mark inside a word (the dot under an uncertain letter)
#     leaves the word whole.
# Escapes are also written where a row's text would not come back: a row
# whose text an earlier row of another character already has (the one-way
# variants and the koronis below get their escape as their text), a stand-
# alone mark that would join the letter next to it, a medial sigma before a
# delimiter (the conversion back would make it final).
ESCAPE = "#"                   # cell 3456, the number sign
#
# One sign more: ">" (cell 45) before a vowel at the start of a word that has
# no breathing where the conversion back would put the smooth breathing or
# read a diphthong (Αββα, unaccented fragments). Texts with their breathings
# never need it.
NO_BREATHING = ">"


def escape(ch):
    assert ord(ch) <= 0xFFFF, ch
    return ESCAPE + "%04x" % ord(ch)

# Rows the program reads from grecunic.tab and dittonghi.tab.
GREEK_CAPACITY = 401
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
# The variant forms ϲ Ϲ ϐ ϑ ϕ ϖ have no rows: they are written with their
# escapes (see above), which come back as they are.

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
# Signs of editions and of the notation itself, in the Italian table's cells:
# the escape sign, the no-breathing sign, the dot below, the square brackets
# and the sign before an angle or double square bracket.
SIGN_CELLS = {ESCAPE: "3456", NO_BREATHING: "45", "|": "34", "[": "12356", "]": "23456", "@": "345"}


# Digits as the Italian table shows them: the number sign before a run of
# digits, then the cells of the letters a to j.
DIGIT_CELLS = dict(zip("1234567890", "1 12 14 145 15 124 1245 125 24 245".split()))


def cells_of(text):
    inverse = {c: d for d, c in CELL_CHAR.items()}
    inverse[FINAL_SIGMA] = "234"
    inverse[ELISION] = "3"
    inverse[ELISION_2019] = "3"
    inverse[QUESTION] = "26"
    inverse.update(PUNCTUATION_CELLS)
    inverse.update(SIGN_CELLS)
    out = []
    for i, ch in enumerate(text):
        if ch in DIGIT_CELLS:
            if i == 0 or text[i - 1] not in DIGIT_CELLS:
                out.append("3456")
            out.append(DIGIT_CELLS[ch])
        elif ch in inverse:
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
    ("\u2019", "'", ELISION_2019, "apostrofo"),
    ("\u1fbd", "'", ELISION, "coronide"),
    ("\u00af", "%26", LONG, "segno di lunga"),
    ("\u02d8", "%27", SHORT, "segno di breve"),
    # Signs of editions: brackets in the Italian table's cells, the dot under
    # an uncertain letter, the angle and double square brackets.
    ("\u005b", "[", "[", "parentesi quadra aperta"),
    ("\u005d", "]", "]", "parentesi quadra chiusa"),
    ("\u0323", "?", "|", "punto sotto, lettera incerta"),
    ("\u3008", "[2", "@<", "parentesi angolare aperta"),
    ("\u3009", "]2", "@>", "parentesi angolare chiusa"),
    ("\u27e6", "[4", "@[", "doppia parentesi quadra aperta"),
    ("\u27e7", "]4", "@]", "doppia parentesi quadra chiusa"),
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
    # A text that an earlier row of another character has comes back as that
    # character: such a row is written with its escape (the variants ϛ ϙ of
    # digamma and koppa, the koronis beside the apostrophe). The vowels with
    # an unwritten smooth breathing share their bare vowel's text on purpose.
    first = {}
    for r in rows:
        first.setdefault(r.text, r.char)
        if first[r.text] != r.char and r.char not in BARE_SMOOTH:
            r.text = escape(r.char)
            first.setdefault(r.text, r.char)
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
# The braille display: one table for liblouis, one for BRLTTY
# ---------------------------------------------------------------------------
#
# docs/braille-display.md explains the design; in short:
#
# * The 6-dot pane shows the cells of its characters (the cells above), the
#   same on both paths.  Latin passages read as in the Italian 6-dot table.
# * The Unicode pane, through liblouis, shows every Greek character as the
#   cells of its 6-dot text: the two panes read alike, marks included.
# * Through BRLTTY a character is one 8-dot cell: a Greek letter is its
#   letter's cell, with dot 7 when it is a capital and dot 8 when the 6-dot
#   pane writes marks with it (breathing, accent, diaeresis, length, iota
#   subscript); a sign of two marks is its accent's cell with dot 7 (smooth
#   breathing), dot 8 (rough breathing) or both (diaeresis).  Characters that
#   take several cells through liblouis but are no Greek letter: Latin
#   capitals are the letter with dot 7, digits the lowered digits with dot 8,
#   the ellipsis and the dash their first cell with dot 7.  Every other
#   character has the one cell it has through liblouis.
# * A cell typed on the display's keys gives the character of the 6-dot text
#   for that cell, on both paths (the 6-dot pane gets its own characters, the
#   Unicode pane composes them into Greek letters).  Through liblouis, 234 at
#   the end of a word comes back as the final sigma.  With dot 7 a letter's
#   cell types the Latin capital, and a digit's cell types the digit.
#   braille8.tab gives the 8-dot chord keyboard the same cells.

# The character a 6-dot cell types: the 6-dot text's own, with the elision
# apostrophe for 3 (inside Greek words the apostrophe is no delimiter), and
# the signs of editions and of the notation (SIGN_CELLS).
TYPED_CHAR = dict(CELL_CHAR, **{"3": ELISION}, **{cell: ch for ch, cell in SIGN_CELLS.items()})

# Lowered digits: the letters a to j moved down to dots 2-3-5-6 (1 = 2,
# 2 = 23 ... 0 = 356); with dot 8 they are the one-cell digits.
LOWERED_DIGITS = dict(zip("1234567890", "2 23 25 256 26 235 2356 236 35 356".split()))

# Cells of the Italian 6-dot computer table (liblouis it-it-comp6.utb) for the
# Latin characters that the 6-dot notation does not use itself.
ITALIAN_SINGLE = {
    "+": "235", "/": "256", "`": "345", "{": "12356", "}": "23456", "~": "2346",
    "\u00b0": "356", "\u00e0": "12356", "\u00e8": "2346", "\u00e9": "123456",
    "\u00ec": "34", "\u00f3": "346", "\u00f9": "23456",
}

CAPITAL_CELL = "46"
SMOOTH_CELL = "356"

# The second dot of a sign of two marks, by its first mark.
SIGN_MARK_DOT = {SMOOTH: "7", ROUGH: "8", DIAERESIS: "78"}

BRAILLE_DOTS = "12345678"


def dots_sorted(dots):
    return "".join(d for d in BRAILLE_DOTS if d in dots)


def unicode_braille(cells):
    """ "356-4-1" -> "⠴⠈⠁" (0 = blank cell)."""
    out = ""
    for cell in cells.split("-"):
        bits = sum(1 << (int(d) - 1) for d in cell if d != "0")
        out += chr(0x2800 + bits)
    return out


def char_name(ch):
    return unicodedata.name(ch, "U+%04X" % ord(ch))


class DisplayChar:
    """How one character shows on the braille display, and what it types."""

    def __init__(self, char, kind, louis, cell, rule):
        self.char = char
        self.kind = kind      # "notation" (6-dot text), "greek" (Unicode pane), "latin"
        self.louis = louis    # cells through liblouis, "356-4-1"
        self.cell = cell      # the one cell through BRLTTY, dots "1278"
        self.rule = rule      # why the BRLTTY cell is what it is (for the docs)
        self.typed = False    # the display's keys give this character for `cell`


def notation_chars(rows, diphthongs):
    """Every character a 6-dot text can hold, with its cells."""
    chars = {" ": "0"}
    chars.update({ch: cell for cell, ch in CELL_CHAR.items()})
    chars.update({FINAL_SIGMA: "234", ELISION: "3", QUESTION: "26"})
    # The escapes' characters and the no-breathing sign, written by the
    # conversion where the text asks for them.
    for ch in ESCAPE + NO_BREATHING + "0123456789abcdef":
        chars.setdefault(ch, cells_of(ch))
    for text in [r.text for r in rows] + [d[0] for d in diphthongs]:
        for ch in text:
            chars.setdefault(ch, cells_of(ch))
    return chars


def latin_one_cell(ch, louis):
    """BRLTTY cell of a character of the 6-dot pane or of Latin text."""
    if louis == "0":
        return "", "blank"
    if "-" not in louis:
        return louis, "one cell"
    first, rest = louis.split("-", 1)
    if first == "46" and "-" not in rest:
        return dots_sorted(rest + "7"), "capital: the letter with dot 7"
    return dots_sorted(first + "7"), "several cells: the first with dot 7"


def greek_one_cell(row):
    """BRLTTY cell of a character of the Unicode pane (its first row)."""
    cells = row.cells.split("-")
    if len(cells) == 1 and row.char not in BARE_SMOOTH:
        return cells[0], "one cell"
    if row.text.startswith(ESCAPE):
        # A variant letter (stigma, archaic koppa) shows as the letter it is
        # a form of; another sign as the number sign with dot 8.
        for small, capital, _, cell, _ in ARCHAIC:
            if row.char in (small, capital):
                return (dots_sorted(cell + ("7" if row.char == capital else "")),
                        "written as an escape: the letter it is a form of" + (", capital: dot 7" if row.char == capital else ""))
        return dots_sorted(SIGN_CELLS[ESCAPE] + "8"), "written as an escape: the number sign with dot 8"
    if row.text.startswith("@"):
        return dots_sorted(cells[-1] + "7"), "angle or double square bracket: the bracket's cell with dot 7"
    if unicodedata.category(row.char) in ("Ll", "Lu", "Lt"):
        capital = row.text.startswith(CAPITAL)
        letter = main_cell(row)
        marked = len(unicodedata.normalize("NFD", row.char)) > 1
        rule = "letter" + (", capital: dot 7" if capital else "") + (", marks: dot 8" if marked else "")
        return dots_sorted(letter + ("7" if capital else "") + ("8" if marked else "")), rule
    assert len(cells) == 2 and row.text[0] in SIGN_MARK_DOT, row.char
    return (dots_sorted(cells[1] + SIGN_MARK_DOT[row.text[0]]),
            "two marks: the accent with dot 7 (smooth), 8 (rough) or 7-8 (diaeresis)")


def display_design(rows, diphthongs):
    """Every character the display tables define, in table order: the 6-dot
    notation, then the other Latin characters, then the Greek characters."""
    design = {}
    for ch, louis in notation_chars(rows, diphthongs).items():
        cell, rule = latin_one_cell(ch, louis)
        design[ch] = DisplayChar(ch, "notation", louis, cell, rule)
    latin = dict(ITALIAN_SINGLE)
    for ch in ITALIAN_SINGLE:
        if ch.isalpha():
            latin[ch.upper()] = "46-" + ITALIAN_SINGLE[ch]
    for i in range(26):
        latin[chr(0x41 + i)] = "46-" + cells_of(chr(0x61 + i))
    for ch, cell in latin.items():
        if ch not in design:
            one, rule = latin_one_cell(ch, cell)
            design[ch] = DisplayChar(ch, "latin", cell, one, rule)
    for digit, lowered in LOWERED_DIGITS.items():
        letter = "j" if digit == "0" else chr(ord("a") + int(digit) - 1)
        design[digit] = DisplayChar(digit, "latin", "3456-" + cells_of(letter), lowered + "8",
                                    "digit: the lowered digit with dot 8")
    for r in rows:
        if r.char in design:    # a later row of the character, or one of the 6-dot text too
            assert design[r.char].kind == "greek" or design[r.char].louis == r.cells, r.char
            continue
        cell, rule = greek_one_cell(r)
        design[r.char] = DisplayChar(r.char, "greek", r.cells, cell, rule)

    # What the display's keys type: the 6-dot text's character of each 6-dot
    # cell; with dot 7, the capital of a letter; a digit's cell, the digit.
    typed = dict(TYPED_CHAR, **{"": " "})
    for i in range(26):
        cap = chr(0x41 + i)
        typed[design[cap].cell] = cap
    for digit in LOWERED_DIGITS:
        typed[design[digit].cell] = digit
    for cell, ch in typed.items():
        assert design[ch].cell == cell, (ch, cell)
        design[ch].typed = True
    check_display_design(design)
    return list(design.values())


def check_display_design(design):
    """Two characters share a BRLTTY cell only where the design says so."""
    by_cell = {}
    for d in design.values():
        assert d.char == " " or d.cell, d.char
        by_cell.setdefault(d.cell, []).append(d)
    for cell, ds in by_cell.items():
        assert sum(d.typed for d in ds) <= 1, cell
        for a in ds:
            for b in ds:
                if a is b or a.louis == b.louis:
                    continue            # the same cells: one meaning
                if "greek" in (a.kind, b.kind) and a.kind != b.kind:
                    continue            # a Greek and a Latin character
                if a.kind == b.kind == "greek" and "8" in cell:
                    continue            # a letter with marks: which marks, the one cell cannot say
                if a.kind == b.kind == "greek" and "form of" in a.rule + b.rule:
                    continue            # a variant letter as the letter it is a form of
                if "-" not in a.louis and "-" not in b.louis:
                    continue            # one cell in 6 dots too: as the Italian 6-dot table
                raise AssertionError("%r and %r share the cell %s" % (a.char, b.char, cell))


# The marks of the 6-dot text stand inside words: liblouis must read them as
# letters, or 234 after a mark would be taken for the end of a word.
WORD_MARKS = CAPITAL + ROUGH + SMOOTH + DIAERESIS + ACUTE + CIRCUMFLEX + GRAVE + IOTA_SUB + LONG + SHORT


def liblouis_opcode(ch):
    if ch in WORD_MARKS:
        return "letter"
    if ch.isalpha():
        return "lowercase" if ch.islower() else ("uppercase" if ch.isupper() and ch.isascii() else "letter")
    if ch.isdigit():
        return "digit"
    if unicodedata.category(ch).startswith("P") or ch in "\u00ab\u00bb":
        return "punctuation"
    return "sign"


def liblouis_char(ch):
    return ("\\x%04X" % ord(ch)) if not (ch.isascii() and ch.isalnum()) else ch


def utb_text(design, diphthongs):
    def line(opcode, d, note=""):
        return "%s %s %s\t# %s %s %s%s" % (opcode, liblouis_char(d.char), d.louis, unicode_braille(d.louis),
                                          d.char, char_name(d.char), note)

    both_ways = [d for d in design if d.typed and "-" not in d.louis and d.char != " "]
    six_dot = [d for d in design
               if d.kind != "greek" and d not in both_ways and not d.char.isdigit() and d.char != " "]
    greek = [d for d in design if d.kind == "greek"]
    lines = [
        "# Punctilla: Ancient Greek on the braille display, for liblouis.",
        "# Generated by tools/gen-tables.py; docs/braille-display.md explains it.",
        "#",
        "# Both panes of the editor in one table: the 6-dot pane's characters",
        "# show the cells of the International Greek braille code as the Italian",
        "# 6-dot computer table writes them, and every Greek character of the",
        "# Unicode pane shows the same cells as its 6-dot text. Cells typed on",
        "# the display come back as the 6-dot text's characters, which the",
        "# editor composes into Greek letters in the Unicode pane.",
        "# Use: lou_translate unicode.dis,it-it-comp6-grc.utb",
        "",
        "include spaces.uti",
        "",
        "# The 6-dot text, one character a cell, both ways: these are the",
        "# characters a cell typed on the display gives back.",
    ]
    lines += [line(liblouis_opcode(d.char), d) for d in both_ways]
    lines += [
        "",
        "# At the end of a word 234 is the final sigma.",
        "nofor endword \\x00DF 234",
        "",
        "# The number sign stays a character of its own when read back.",
        "nofor always \\x0023 3456",
        "numsign 3456",
        "",
        "# Other characters of the 6-dot pane and of Latin text: shown only.",
    ]
    # A letter shown with the cell of a punctuation mark typed (à as "[", ù as
    # "]") is no letter to liblouis: reading back, a cell after 234 tells the
    # end of a word by what it could be.
    typed_at = {d.louis: d.char for d in both_ways}

    def shown_opcode(d):
        opcode = liblouis_opcode(d.char)
        if opcode in ("lowercase", "uppercase", "letter") and not typed_at.get(d.louis, "a").isalpha() \
                and typed_at.get(d.louis) not in WORD_MARKS:
            return "sign"
        return opcode
    lines += [line("noback " + shown_opcode(d), d) for d in six_dot]
    for d in design:
        if d.char.isdigit():
            lines.append("noback digit %s %s\t# %s after the number sign" % (d.char, d.louis.split("-")[1], d.char))
    lines += ["", "# The Unicode pane: each Greek character as the cells of its 6-dot text."]
    lines += [line("noback " + liblouis_opcode(d.char), d) for d in greek]
    lines += ["", "# The smooth breathing of a bare vowel is left unwritten where the conversion",
              "# leaves it so: on a word's first vowel and on the second vowel of a diphthong",
              "# that starts a word; inside a word (crasis), at its end and on a vowel that is",
              "# the whole word it is written, as in the 6-dot pane."]
    by_char = {d.char: d for d in design}
    for ch in BARE_SMOOTH:
        d = by_char[ch]
        written = (CAPITAL_CELL + "-" if d.louis.startswith(CAPITAL_CELL + "-") else "") + SMOOTH_CELL + "-" \
            + d.louis.split("-")[-1]
        for opcode in ("midword", "endword", "word"):
            lines.append("noback %s %s %s\t# %s %s, written" % (opcode, liblouis_char(ch), written,
                                                              unicode_braille(written), ch))
    # (the diphthongs whose second vowel carries the bare smooth breathing)
    pairs = sorted({a + b for _, a, b, _ in diphthongs if b in BARE_SMOOTH and len(unicodedata.normalize("NFD", a)) == 1})
    for pair in pairs:
        cells = by_char[pair[0]].louis + "-" + by_char[pair[1]].louis
        for opcode in ("begword", "word"):
            lines.append("noback %s %s %s\t# %s %s" % (opcode, "".join(liblouis_char(c) for c in pair), cells,
                                                      unicode_braille(cells), pair))
    return "\n".join(lines) + "\n"


def ttb_dots(cell):
    return "(" + "".join(d if d in cell else " " for d in BRAILLE_DOTS) + ")"


def ttb_text(design):
    lines = [
        "# Punctilla: Ancient Greek on the braille display, for BRLTTY.",
        "# Generated by tools/gen-tables.py; docs/braille-display.md explains it.",
        "#",
        "# Both panes of the editor, one 8-dot cell a character. The 6-dot",
        "# pane's characters have the cells they have in it-it-comp6-grc.utb;",
        "# a Greek letter of the Unicode pane is its letter's cell, with dot 7",
        "# for a capital and dot 8 when it carries marks (the marks themselves",
        "# read in the 6-dot pane, or through it-it-comp6-grc.utb). A cell",
        "# typed on the display gives the 6-dot text's character (\"char\");",
        "# the other characters are shown only (\"glyph\").",
        "# Copy to /etc/brltty/Text/ and select it as text table",
        "# (brltty -t it-it-comp6-grc, or text-table in brltty.conf).",
        "",
    ]
    for d in sorted(design, key=lambda d: (not d.typed, ord(d.char))):
        esc = ("\\x%02X" % ord(d.char)) if ord(d.char) < 0x100 else ("\\u%04X" % ord(d.char))
        lines.append("%s %s\t%s  # %s %s [%s]" % ("char" if d.typed else "glyph", esc, ttb_dots(d.cell),
                                                unicode_braille(d.cell or "0"), d.char, char_name(d.char)))
    return "\n".join(lines) + "\n"


def chord_pattern8(cell):
    """Dot numbers -> "0"/"1" in the key order F D S J K L A ; (dots 1-8)."""
    return "".join("1" if d in cell else "0" for d in BRAILLE_DOTS)


def braille8_rows(design):
    """The 8-dot chord keyboard: every cell the display's keys type."""
    typed = [d for d in design if d.typed and d.char != " "]
    typed.sort(key=lambda d: (len(d.cell), d.cell))
    return [(d.cell, chord_pattern8(d.cell), d.char, ord(d.char)) for d in typed]


def cells_page(design, rows):
    """The page that lists every character with its cells, for checking."""
    meaning = {}
    for r in rows:
        meaning.setdefault(r.char, r.name)
        if len(r.text) == 1 and r.text not in meaning:
            meaning[r.text] = r.name      # the Greek the 6-dot character stands for
    kinds = [("notation", "The 6-dot pane: the characters of the 6-dot text"),
             ("latin", "Other characters of Latin text (either pane)"),
             ("greek", "The Unicode pane: Greek characters")]
    lines = [
        "# Braille display: every character and its cells",
        "",
        "Generated by `tools/gen-tables.py` with the tables of `data/screenreader/`; "
        "[braille-display.md](braille-display.md) explains the design.",
        "",
        "Columns: the character, its Unicode name and, for a Greek character or a character "
        "of the 6-dot text that stands for one, the Italian name the program speaks; its "
        "cells through liblouis (`it-it-comp6-grc.utb`); its one cell through BRLTTY "
        "(`it-it-comp6-grc.ttb`) and the rule that gives it; **typed** when that cell "
        "typed on the display's keys gives this character (through liblouis the 6-dot "
        "cells only; there 234 at the end of a word gives ß).",
        "",
    ]
    for kind, title in kinds:
        lines += ["## " + title, "",
                  "| character | name | liblouis | BRLTTY | rule | typed |", "|---|---|---|---|---|---|"]
        for d in design:
            if d.kind != kind:
                continue
            shown = {" ": "(space)", "|": "\\|", "`": "`` ` ``"}.get(d.char, "`%s`" % d.char)
            name = char_name(d.char).lower() if d.char != " " else "space"
            if d.char in meaning:
                name += " (" + meaning[d.char] + ")"
            lines.append("| %s | %s | %s %s | %s %s | %s | %s |" % (
                shown, name, unicode_braille(d.louis), d.louis,
                unicode_braille(d.cell or "0"), d.cell or "0", d.rule, "typed" if d.typed else ""))
        lines.append("")
    return "\n".join(lines)


# ---------------------------------------------------------------------------
# Writing
# ---------------------------------------------------------------------------

def codes(text):
    return "".join("#%d" % ord(c) for c in text)


def main_cell(row):
    """Cell of the letter of a row (the last cell for a mark or punctuation;
    none for an escape)."""
    if row.text.startswith(ESCAPE):
        return ""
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


def generate(out, docs=None):
    rows = greek_rows()
    text_of = {}
    for r in rows:
        text_of.setdefault(r.char, r.text)
    diph = diphthong_rows(text_of)
    chords = chord_rows()

    assert len(rows) <= GREEK_CAPACITY, len(rows)
    assert len(diph) <= DIPHTHONG_CAPACITY, len(diph)
    assert len(chords) <= 116, len(chords)

    write(os.path.join(out, "grecunic.tab"), grecunic_lines(rows))
    write(os.path.join(out, "dittonghi.tab"),
          ["%s\t%d\t%d" % (seq, ord(a), ord(b)) for seq, a, b, _ in diph])
    write(os.path.join(out, "braille6.tab"),
          ["%s\t%s\t%s\t%d" % (cell, pat, name, code) for cell, pat, name, code in chords])
    design = display_design(rows, diph)
    chords8 = braille8_rows(design)
    assert len(chords8) <= 256, len(chords8)
    write(os.path.join(out, "braille8.tab"),
          ["%s\t%s\t%s\t%d" % (cell, pat, name, code) for cell, pat, name, code in chords8])
    write_utf8(os.path.join(out, "screenreader", "it-it-comp6-grc.utb"), utb_text(design, diph))
    write_utf8(os.path.join(out, "screenreader", "it-it-comp6-grc.ttb"), ttb_text(design))
    if docs:
        write_utf8(os.path.join(docs, "braille-display-cells.md"), cells_page(design, rows))
    return rows, diph, chords


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "data"),
                        help="folder to write into (default: data/ of the checkout)")
    parser.add_argument("--docs", default=os.path.join(here, "..", "docs"),
                        help="folder of the generated documentation page (default: docs/ of the checkout)")
    args = parser.parse_args(argv)
    rows, diph, chords = generate(args.out, args.docs)
    print("grecunic.tab %d rows, dittonghi.tab %d rows, braille6.tab %d rows"
          % (len(rows), len(diph), len(chords)))


if __name__ == "__main__":
    main(sys.argv[1:])
