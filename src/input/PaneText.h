#pragma once
// Reading the panes as the typing handlers see them: single characters at
// a position (a line break counts as one and reads as LF), the caret, the
// Latin passages of the 6-dot pane, and the conversions between QString and
// the UTF-16 strings of the plain C++ rules.

#include <QChar>
#include <QString>

#include <optional>
#include <string_view>

class QTextDocument;

inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kEnter = 13;
inline constexpr char16_t kEscape = 27;
inline constexpr char16_t kSmallSigma = u'\u03C3';
inline constexpr char16_t kFinalSigma = u'\u03C2';

inline std::u16string_view U16(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())};
}

inline QString Q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

bool IsLineBreak(QChar c);

// The character at `pos` (a line break reads as LF); nullopt outside the text.
std::optional<QChar> CharAt(const QTextDocument *doc, int pos);

// Length of the text, a line break counting as one character.
int DocLength(const QTextDocument *doc);

// Where an insertion or a deletion starts: the start of the selection, if any.
template <class Pane>
int CaretOf(const Pane *pane)
{
    return pane->textCursor().selectionStart();
}

// Whether `pos` lies in a Latin passage of the 6-dot pane's text.
bool LatinPassageAt(QTextDocument *doc, int pos);

// Up to `count` characters from `pos` on, with CR LF line breaks.
QString TextFrom(const QTextDocument *doc, int pos, int count);
