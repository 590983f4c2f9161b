// The alignment of the two panes.

#include "editor/PaneAlignment.h"

#include "editor/AppState.h"
#include "editor/Panes.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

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
    ++unicodePane_->formatEpoch;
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
            QTextCursor all(unicodePane_->document());
            all.select(QTextCursor::Document);
            all.setCharFormat(plainFormat);
            unicodeFormatsClean_ = true;
            ++unicodePane_->formatEpoch;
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
