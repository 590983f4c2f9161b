// The alignment of the two panes.

#include "editor/PaneAlignment.h"

#include "editor/AppState.h"
#include "editor/Panes.h"

#include "convert/CaretPlace.h"

#include <QApplication>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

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

// Judges formats as LooksPlain does, each distinct format once (a document
// holds few of them).
class PlainFormats {
public:
    explicit PlainFormats(const QTextDocument *doc) : font_(doc->defaultFont()) {}
    bool looksPlain(int index, const QTextCharFormat &format)
    {
        auto it = byIndex_.constFind(index);
        if (it == byIndex_.cend())
            it = byIndex_.insert(index, LooksPlain(format, plain_, font_));
        return *it;
    }
    // An empty paragraph by the format typed into it, otherwise by its text.
    bool paragraphLooksPlain(const QTextBlock &b)
    {
        if (b.length() == 1)
            return looksPlain(b.charFormatIndex(), b.charFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (!looksPlain(it.fragment().charFormatIndex(), it.fragment().charFormat()))
                return false;
        return true;
    }
    const QTextCharFormat &plain() const { return plain_; }

private:
    const QTextCharFormat plain_;
    const QFont font_;
    QHash<int, bool> byIndex_;
};

// Gives the plain format to the fragments of the given paragraphs that look
// otherwise, leaving the rest untouched: a screen reader hears every
// reformatted range as a new text.
void ClearFormats(QTextDocument *doc, const std::vector<int> &paragraphs)
{
    if (paragraphs.empty())
        return;
    PlainFormats formats(doc);
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> emptyBlocks;  // their format is what is typed into them
    QTextBlock b;
    for (const int number : paragraphs) {
        b = b.isValid() && b.blockNumber() + 1 == number ? b.next() : doc->findBlockByNumber(number);
        if (!b.isValid())
            break;
        if (b.length() == 1 && !formats.looksPlain(b.charFormatIndex(), b.charFormat()))
            emptyBlocks.push_back(b.position());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (formats.looksPlain(f.charFormatIndex(), f.charFormat()))
                continue;
            if (!ranges.empty() && ranges.back().second == f.position())
                ranges.back().second = f.position() + f.length();
            else
                ranges.emplace_back(f.position(), f.position() + f.length());
        }
    }
    QTextCursor c(doc);
    for (const int position : emptyBlocks) {
        c.setPosition(position);
        c.setBlockCharFormat(formats.plain());
    }
    // Each range a change of its own (an edit block is reported as one
    // change over all it spans).
    for (const auto &[from, to] : ranges) {
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.setCharFormat(formats.plain());
    }
}

// The wait cursor, shown only once a long conversion begins.
class WaitCursor {
public:
    WaitCursor(AppState &st, QWidget *window) : st_(st), window_(window) {}
    ~WaitCursor()
    {
        if (shown_)
            QApplication::restoreOverrideCursor();
    }
    void show()
    {
        if (shown_)
            return;
        st_.savedCursor = window_->cursor();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        shown_ = true;
    }
    std::function<void()> shower()
    {
        return [this] { show(); };
    }

private:
    AppState &st_;
    QWidget *window_;
    bool shown_ = false;
};

class ScopedFlag {
public:
    explicit ScopedFlag(bool &flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = old_; }
private:
    bool &flag_;
    bool old_;
};

// A row of a pane and the document position of its first character.
struct PlacedRow {
    int start = 0;
    QString text;
};

// The paragraphs of a document; the empty one after a final line break is
// not a row.
std::vector<PlacedRow> paragraphRows(const QTextDocument *doc)
{
    std::vector<PlacedRow> rows;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (!b.next().isValid() && b.text().isEmpty() && b != doc->begin())
            break;
        rows.push_back({b.position(), b.text()});
    }
    return rows;
}

// The displayed rows (each paragraph split where it wraps) with their places.
std::vector<PlacedRow> displayedRows(const QTextDocument *doc, const QStringList &texts)
{
    std::vector<PlacedRow> rows;
    qsizetype i = 0;
    for (QTextBlock b = doc->begin(); b.isValid() && i < texts.size(); b = b.next()) {
        int start = b.position();
        const int end = start + b.length() - 1;
        do {
            rows.push_back({start, texts.at(i)});
            start += int(texts.at(i).size());
            ++i;
        } while (start < end && i < texts.size());
    }
    return rows;
}

// The row holding a position (at a wrap, the row that starts there).
int rowAt(const std::vector<PlacedRow> &rows, int position)
{
    int r = 0;
    while (r + 1 < int(rows.size()) && rows[r + 1].start <= position)
        ++r;
    return r;
}

std::u16string_view view(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size())};
}

}  // namespace

PaneAlignment::PaneAlignment(UnicodePane *unicodePane, SixDotPane *sixDotPane, AppState &state,
                             const CharacterTables &tables, QObject *parent)
    : QObject(parent), unicodePane_(unicodePane), sixDotPane_(sixDotPane), st(state), tables_(tables),
      unicodeMirror_(unicodePane->document()), sixDotMirror_(sixDotPane->document())
{
    connect(unicodePane_, &QTextEdit::textChanged, this, &PaneAlignment::unicodePaneChanged);
    connect(sixDotPane_, &QPlainTextEdit::textChanged, this, &PaneAlignment::sixDotPaneChanged);
}

void PaneAlignment::changeUnicodeFormats(const std::function<void()> &change)
{
    ScopedFlag guard(formatChanging_);
    change();
}

QStringList PaneAlignment::unicodeRows() const { return unicodeMirror_.rows(); }
QStringList PaneAlignment::sixDotRows() const { return sixDotMirror_.rows(); }

RowConverter::Kind PaneAlignment::unicodeKind() const
{
    return st.language == 0 ? RowConverter::Kind::ItalianCopy : RowConverter::Kind::ToUnicode;
}

void PaneAlignment::alignSixDotPane()
{
    if (rebuildSixDotPane())
        setCaret(sixDotPane_, sixDotPane_->document()->characterCount() - 1);
}

void PaneAlignment::alignUnicodePane()
{
    rebuildUnicodePane(true);
    setCaret(unicodePane_, unicodePane_->document()->characterCount() - 1);
}

bool PaneAlignment::rebuildSixDotPane()
{
    const QStringList rows = unicodeRows();
    if (rows.isEmpty())
        return false;
    WaitCursor wait(st, unicodePane_->window());
    const QStringList &converted =
        toSixDot_.convertRows(tables_, RowConverter::Kind::ToSixDot, rows, wait.shower());
    {
        ScopedFlag guard(patching_);
        sixDotMirror_.setAligning(true);
        PatchRows(sixDotPane_->document(), sixDotRows(), converted, nullptr);
        sixDotMirror_.setAligning(false);
    }
    // The other way too, on the rows just changed: ready for a switch.
    toUnicode_.convertRows(tables_, unicodeKind(), sixDotRows(), wait.shower());
    return true;
}

void PaneAlignment::rebuildUnicodePane(bool wholeText)
{
    WaitCursor wait(st, unicodePane_->window());
    // What the 6-dot pane held and gave before this change (shared copies).
    const bool lastKept = !wholeText && toUnicode_.holds(unicodeKind());
    const QStringList oldRows = toUnicode_.lastRows(), oldResult = toUnicode_.lastResult();
    const QStringList newRows = sixDotRows();
    const QStringList &converted = toUnicode_.convertRows(tables_, unicodeKind(), newRows, wait.shower());
    {
        ScopedFlag guard(patching_);
        unicodeMirror_.setAligning(true);
        // The rebuilt pane holds plain text in the pane's own font.
        ClearFormats(unicodePane_->document(), unicodeMirror_.takeChangedByOthers());
        const QTextCharFormat plainFormat;
        const QStringList shown = unicodeRows();
        PatchRows(unicodePane_->document(), shown,
                  lastKept ? RowsChangedOnlyWhereEdited(shown, oldRows, oldResult, newRows, converted) : converted,
                  &plainFormat);
        unicodeMirror_.setAligning(false);
    }
    toSixDot_.convertRows(tables_, RowConverter::Kind::ToSixDot, unicodeRows(), wait.shower());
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
    if (formatChanging_ || patching_)
        return;
    // Of the paragraphs just changed, only those that do not look plain are
    // kept for the next rebuild to clear (checked now, a few at a time).
    PlainFormats formats(unicodePane_->document());
    const QTextDocument *doc = unicodePane_->document();
    unicodeMirror_.keepChangedByOthers(
        [&](int number) { return !formats.paragraphLooksPlain(doc->findBlockByNumber(number)); });
    if (st.alignOnCommand)
        toUnicode_.forget();  // the panes go apart: no row of this one stays lined up
    if (st.activeWindow == 2 || st.alignOnCommand || st.fontChanging)
        return;
    if (unicodePane_->document()->isEmpty()) {
        ScopedFlag guard(patching_);
        PatchDocument(sixDotPane_->document(), QString(), nullptr);
        return;
    }
    // The other pane keeps its caret offset; it is not moved (a screen reader
    // would hear a caret event from it on every key).
    const int p1 = caretOf(unicodePane_);
    const int p2 = caretOf(sixDotPane_);
    rebuildSixDotPane();
    if (st.viewMode != QLatin1String("1")) {
        unicodePane_->setFocus();
        setCaret(unicodePane_, p1);
    }
    if (caretOf(sixDotPane_) != p2)
        setCaret(sixDotPane_, p2);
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
    rebuildUnicodePane(false);
    if (caretOf(unicodePane_) != p1)
        setCaret(unicodePane_, p1);
    if (st.viewMode != QLatin1String("1")) {
        sixDotPane_->setFocus();
        setCaret(sixDotPane_, p2);
    }
}

int PaneAlignment::sixDotPlaceOf(int unicodePosition) const { return placeInOtherPane(true, unicodePosition); }
int PaneAlignment::unicodePlaceOf(int sixDotPosition) const { return placeInOtherPane(false, sixDotPosition); }

int PaneAlignment::placeInOtherPane(bool toSixDot, int position) const
{
    const QTextDocument *fromDoc = toSixDot ? unicodePane_->document() : sixDotPane_->document();
    const QTextDocument *toDoc = toSixDot ? sixDotPane_->document() : unicodePane_->document();
    // This pane converted last: its rows are the other pane's paragraphs.
    std::vector<PlacedRow> from = displayedRows(fromDoc, toSixDot ? unicodeRows() : sixDotRows());
    std::vector<PlacedRow> to = paragraphRows(toDoc);
    if (from.size() != to.size()) {
        // The other pane converted last: its rows are this pane's paragraphs.
        std::vector<PlacedRow> fromParagraphs = paragraphRows(fromDoc);
        std::vector<PlacedRow> toRows = displayedRows(toDoc, toSixDot ? sixDotRows() : unicodeRows());
        if (fromParagraphs.size() == toRows.size()) {
            from = std::move(fromParagraphs);
            to = std::move(toRows);
        }
    }
    if (from.empty() || to.empty())
        return 0;
    const int r = std::min(rowAt(from, position), int(to.size()) - 1);
    const int column = std::clamp(position - from[r].start, 0, int(from[r].text.size()));
    const int otherColumn = toSixDot ? SixDotColumnOf(tables_.greek, view(from[r].text), column, view(to[r].text))
                                     : UnicodeColumnOf(tables_, view(from[r].text), column, view(to[r].text));
    return to[r].start + otherColumn;
}
