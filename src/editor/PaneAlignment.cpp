// The alignment of the two panes.

#include "editor/PaneAlignment.h"

#include "editor/AppState.h"
#include "editor/Panes.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

template <class Pane>
void setCaret(Pane *pane, int position)
{
    QTextCursor c = pane->textCursor();
    const int last = pane->document()->characterCount() - 1;
    c.setPosition(std::clamp(position, 0, std::max(last, 0)));
    pane->setTextCursor(c);
}

template <class Pane>
int caretOf(Pane *pane)
{
    return pane->textCursor().position();
}

// Whether text in this format looks as plain text in the document's font:
// only font properties, all of them the font's own (a pasted or opened text
// names the font it was written in).
bool LooksPlain(const QTextCharFormat &format, const QTextCharFormat &plain, const QFont &font)
{
    if (format == plain)
        return true;
    const auto properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        if (it.key() < QTextFormat::FirstFontProperty || it.key() > QTextFormat::LastFontProperty)
            return false;
    return format.font().resolve(font).toString() == font.toString();
}

// Gives the plain format to the fragments that look otherwise, leaving the
// rest untouched: a screen reader hears every reformatted range as a new text.
void ClearFormats(QTextDocument *doc, const QTextCharFormat &plain)
{
    const QFont font = doc->defaultFont();
    std::vector<std::pair<int, int>> ranges;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (LooksPlain(f.charFormat(), plain, font))
                continue;
            if (!ranges.empty() && ranges.back().second == f.position())
                ranges.back().second = f.position() + f.length();
            else
                ranges.emplace_back(f.position(), f.position() + f.length());
        }
    if (ranges.empty())
        return;
    // Each range a change of its own (an edit block is reported as one
    // change over all it spans).
    QTextCursor c(doc);
    for (const auto &[from, to] : ranges) {
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.setCharFormat(plain);
    }
}

class ScopedFlag {
public:
    explicit ScopedFlag(bool &flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = old_; }
private:
    bool &flag_;
    bool old_;
};

}  // namespace

PaneAlignment::PaneAlignment(UnicodePane *unicodePane, SixDotPane *sixDotPane, AppState &state,
                             const CharacterTables &tables, QObject *parent)
    : QObject(parent), unicodePane_(unicodePane), sixDotPane_(sixDotPane), st(state), tables_(tables)
{
    connect(unicodePane_, &QTextEdit::textChanged, this, &PaneAlignment::unicodePaneChanged);
    connect(sixDotPane_, &QPlainTextEdit::textChanged, this, &PaneAlignment::sixDotPaneChanged);
}

void PaneAlignment::changeUnicodeFormats(const std::function<void()> &change)
{
    {
        ScopedFlag guard(formatChanging_);
        change();
    }
    unicodeFormatsClean_ = false;
}

QStringList PaneAlignment::unicodeRows() const { return PaneRows(unicodePane_); }
QStringList PaneAlignment::sixDotRows() const { return PaneRows(sixDotPane_); }

void PaneAlignment::alignSixDotPane()
{
    const QStringList rows = unicodeRows();
    if (rows.isEmpty())
        return;
    st.savedCursor = unicodePane_->window()->cursor();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString text = toSixDot_.convert(tables_, RowConverter::Kind::ToSixDot, rows);
    {
        ScopedFlag guard(patching_);
        sixDotShown_.patch(sixDotPane_->document(), text, nullptr);
    }
    setCaret(sixDotPane_, sixDotPane_->document()->characterCount() - 1);
    QApplication::restoreOverrideCursor();
}

void PaneAlignment::alignUnicodePane()
{
    st.savedCursor = unicodePane_->window()->cursor();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString text = toUnicode_.convert(
        tables_, st.language == 0 ? RowConverter::Kind::ItalianCopy : RowConverter::Kind::ToUnicode, sixDotRows());
    {
        ScopedFlag guard(patching_);
        // The rebuilt pane holds plain text in the pane's own font.
        const QTextCharFormat plainFormat;
        if (!unicodeFormatsClean_) {
            ClearFormats(unicodePane_->document(), plainFormat);
            unicodeFormatsClean_ = true;
        }
        unicodeShown_.patch(unicodePane_->document(), text, &plainFormat);
    }
    setCaret(unicodePane_, unicodePane_->document()->characterCount() - 1);
    QApplication::restoreOverrideCursor();
}

void PaneAlignment::alignPanes()
{
    if (st.activeWindow == 1)
        alignSixDotPane();
    else if (st.activeWindow == 2)
        alignUnicodePane();
}

void PaneAlignment::unicodePaneChanged()
{
    if (formatChanging_)
        return;
    if (!patching_)
        unicodeFormatsClean_ = false;
    if (patching_ || st.activeWindow == 2 || st.alignOnCommand || st.fontChanging)
        return;
    if (unicodePane_->document()->isEmpty()) {
        ScopedFlag guard(patching_);
        PatchDocument(sixDotPane_->document(), QString(), nullptr);
        return;
    }
    const int p1 = caretOf(unicodePane_);
    const int p2 = caretOf(sixDotPane_);
    alignSixDotPane();
    if (st.viewMode != QLatin1String("1")) {
        unicodePane_->setFocus();
        setCaret(unicodePane_, p1);
        setCaret(sixDotPane_, p2);
    }
}

void PaneAlignment::sixDotPaneChanged()
{
    if (patching_ || formatChanging_ || st.activeWindow != 2 || st.fontChanging || st.alignOnCommand)
        return;
    if (sixDotPane_->document()->isEmpty()) {
        ScopedFlag guard(patching_);
        PatchDocument(unicodePane_->document(), QString(), nullptr);
        return;
    }
    const int p2 = caretOf(sixDotPane_);
    const int p1 = caretOf(unicodePane_);
    alignUnicodePane();
    if (st.viewMode != QLatin1String("1")) {
        setCaret(unicodePane_, p1);
        sixDotPane_->setFocus();
        setCaret(sixDotPane_, p2);
    }
}
