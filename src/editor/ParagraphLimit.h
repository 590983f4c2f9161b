#pragma once
// The longest paragraph the panes take. A key typed into a paragraph makes
// both panes lay the whole of it out again (Qt lays a paragraph out as one
// piece), about a millisecond of processor time per thousand characters:
// up to this length a key is answered well within 50 ms; a book in one line
// would take seconds per key. Longer paragraphs are refused where they would
// come in whole: a document opened (docs/ParagraphScan.h finds one before the
// file is read), a text pasted, a replacement.

#include <QString>

#include <string_view>

inline constexpr qsizetype MaxParagraphLength = 20000;

struct ParagraphLength {
    qsizetype number = 0;  // from 1; 0 for a text without characters
    qsizetype length = 0;
};

// The longest paragraph of a text (the first of the longest); paragraphs end
// at CR LF, CR, LF, U+2028 or U+2029.
ParagraphLength LongestParagraph(std::u16string_view text);

// The longest paragraph a pane would hold, of those `inserted` touches, after
// it replaced a selection with `before` characters of its paragraph before it
// and `after` characters of its last paragraph after it.
qsizetype LongestParagraphAfterInsert(qsizetype before, std::u16string_view inserted, qsizetype after);

// What the user is told when a document or a pasted text is refused. A
// paragraph of length 0 is one known only to be longer than the limit.
QString DocumentParagraphTooLongText(const QString &path, ParagraphLength paragraph);
QString PastedParagraphTooLongText(qsizetype length);
// What the user is told when a replacement ("Sostituisci", "Sostituisci
// tutto") is refused.
QString ReplacedParagraphTooLongText(qsizetype length);
