#include "input/PaneText.h"

#include "input/KeyRules.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QVariant>

bool IsLineBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n' || c == u'\r';
}

std::optional<QChar> CharAt(const QTextDocument *doc, int pos)
{
    if (pos < 0 || pos >= doc->characterCount() - 1)
        return std::nullopt;
    const QChar c = doc->characterAt(pos);
    if (IsLineBreak(c))
        return QChar(u'\n');
    return c;
}

int DocLength(const QTextDocument *doc) { return doc->characterCount() - 1; }

namespace {

// The Latin passage test scans the pane's text with CR LF line breaks. A
// marker pair never spans a line break, and the scan's skip of three
// characters after a backslash ends at the latest on the first character of
// the next line, so each line flips the state on its own: the scan is the
// parity of the lines before the caret plus the part of the caret's line
// before it. Each line keeps its parity in its user state (its user data
// belongs to the pane's row cache), 0 or 1, and every change of a line sets
// it back to -1, so a keystroke rescans only the lines that changed.
void TrackLatinParity(QTextDocument *doc)
{
    static const char *const kTracked = "punctillaLatinParityTracked";
    if (doc->property(kTracked).toBool())
        return;
    doc->setProperty(kTracked, true);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        b.setUserState(-1);
    QObject::connect(doc, &QTextDocument::contentsChange, doc, [doc](int position, int, int added) {
        const QTextBlock end = doc->findBlock(position + added);
        for (QTextBlock b = doc->findBlock(position); b.isValid(); b = b.next()) {
            b.setUserState(-1);
            if (b == end)
                break;
        }
    });
}

bool BlockFlips(const QTextBlock &block)
{
    const int state = block.userState();
    if (state == 0 || state == 1)
        return state == 1;
    const bool flips = InLatinPassage(U16(block.text()));
    QTextBlock(block).setUserState(flips ? 1 : 0);
    return flips;
}

}  // namespace

bool LatinPassageAt(QTextDocument *doc, int pos)
{
    TrackLatinParity(doc);
    const QTextBlock caretBlock = doc->findBlock(pos);
    bool open = false;
    for (QTextBlock block = doc->begin(); block.isValid() && block != caretBlock; block = block.next())
        open ^= BlockFlips(block);
    if (caretBlock.isValid()) {
        const QString before = caretBlock.text().left(pos - caretBlock.position());
        open ^= InLatinPassage(U16(before));
    }
    return open;
}

QString TextFrom(const QTextDocument *doc, int pos, int count)
{
    QString text;
    const int length = DocLength(doc);
    for (int p = pos; p < length && text.size() < count; ++p) {
        const QChar c = doc->characterAt(p);
        if (IsLineBreak(c))
            text += QStringLiteral("\r\n");
        else
            text += c;
    }
    return text.left(count);
}
