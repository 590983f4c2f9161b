/*
 * Measures paragraphs of UTF-16 text with the breaks a pane uses (CR, LF, CR LF as one, U+2028,
 * U+2029) and builds the Italian refusal messages. EachParagraph walks the text once and hands
 * each paragraph's start and length to a callback. LongestParagraph keeps the 1-based number and
 * length of the longest paragraph. LongestParagraphAfterInsert adds the text around an insertion
 * point to the first and last inserted paragraphs. The message builders quote MaxParagraphLength.
 */
#include "editor/ParagraphLimit.h"

#include <algorithm>

namespace {

bool IsParagraphEnd(char16_t c) { return c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029; }

// Calls `take(start, length)` for every paragraph of `text`, in order, as a
// pane holds them: an empty text is one empty paragraph, and a final line
// break is followed by one.
template <class Take>
void EachParagraph(std::u16string_view text, Take take)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsParagraphEnd(text[i]))
            continue;
        take(start, i - start);
        // CR followed by LF is one break, so it ends just one paragraph.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Examples: "ab" gives (0,2) here; "ab\n" gives (0,2) in the loop and then (3,0), the empty
    // paragraph after the break; "" gives (0,0).
    if (start < text.size() || text.empty() || IsParagraphEnd(text.back()))
        take(start, text.size() - start);
}

}  // namespace

ParagraphLength LongestParagraph(std::u16string_view text)
{
    ParagraphLength longest;
    // Paragraphs are counted from 1, and the strict comparison keeps the earliest of several
    // equally long ones.
    qsizetype number = 0;
    EachParagraph(text, [&](std::size_t, std::size_t length) {
        ++number;
        if (qsizetype(length) > longest.length)
            longest = {number, qsizetype(length)};
    });
    return longest;
}

qsizetype LongestParagraphAfterInsert(qsizetype before, std::u16string_view inserted, qsizetype after)
{
    qsizetype longest = 0;
    std::size_t lastStart = 0;
    bool first = true;
    EachParagraph(inserted, [&](std::size_t start, std::size_t length) {
        // Only the first inserted paragraph joins the text before the insertion point.
        longest = std::max(longest, qsizetype(length) + (first ? before : 0));
        first = false;
        lastStart = start;
    });
    // The last paragraph of the inserted text runs on into what follows.
    const qsizetype last = qsizetype(inserted.size() - lastStart) + after + (lastStart == 0 ? before : 0);
    return std::max(longest, last);
}

QString DocumentParagraphTooLongText(const QString &path, ParagraphLength paragraph)
{
    const QString limit = QString::number(MaxParagraphLength);
    const QString line = QStringLiteral("Il documento ") + path + QStringLiteral(" non \u00e8 stato aperto: la riga ")
                         + QString::number(paragraph.number);
    // A positive length gets the wording with the exact count; otherwise the message says only
    // that the row exceeds the limit.
    const QString length = paragraph.length > 0
                               ? QStringLiteral(" \u00e8 lunga ") + QString::number(paragraph.length)
                                     + QStringLiteral(" caratteri, e Punctilla tiene righe di al massimo ") + limit
                                     + QStringLiteral(" caratteri")
                               : QStringLiteral(" \u00e8 pi\u00f9 lunga di ") + limit
                                     + QStringLiteral(" caratteri, il massimo che Punctilla tiene in una riga");
    return line + length
           + QStringLiteral(", perch\u00e9 a ogni tasto riscrive tutta la riga. Andare a capo pi\u00f9 spesso, "
                            "per esempio con un altro programma, e aprirlo di nuovo.");
}

// "una riga diventerebbe lunga ... caratteri", and the limit.
static QString WouldBeTooLong(qsizetype length)
{
    return QStringLiteral("una riga diventerebbe lunga ") + QString::number(length)
           + QStringLiteral(" caratteri, e Punctilla tiene righe di al massimo ") + QString::number(MaxParagraphLength)
           + QStringLiteral(" caratteri.");
}

QString PastedParagraphTooLongText(qsizetype length)
{
    return QStringLiteral("Testo non incollato: ") + WouldBeTooLong(length)
           + QStringLiteral(" Andare a capo nel testo da incollare, o incollarlo in pi\u00f9 parti su righe diverse.");
}

QString ReplacedParagraphTooLongText(qsizetype length)
{
    return QStringLiteral("Nessuna sostituzione fatta: ") + WouldBeTooLong(length)
           + QStringLiteral(" Andare a capo pi\u00f9 spesso in quella riga, o sostituire con un testo pi\u00f9 breve.");
}
