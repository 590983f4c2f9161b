#pragma once
// Editing a pane only where its text differs from the text it should show.
// A screen reader hears every change of a pane, so replacing a whole pane on
// each keystroke would send it the whole text every time.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

class QTextDocument;
class QTextCharFormat;

struct TextPatch {
    qsizetype start = 0;    // first differing position
    qsizetype removed = 0;  // characters of the old text replaced
    QString inserted;       // their replacement
    bool isEmpty() const { return removed == 0 && inserted.isEmpty(); }
};

// The smallest single replacement that turns `from` into `to` (common prefix
// and common suffix kept).
TextPatch DiffTexts(QStringView from, QStringView to);

// The edits that turn `from` into `to`, in order of position in `from`. The
// differing range is taken as whole lines; when it holds as many lines on
// both sides, each differing line gets its own smallest edit, so that changes
// far apart (two ends of a long text) do not resend everything between them.
// Otherwise one replacement (DiffTexts). Applied from the last to the first,
// the positions stay valid.
std::vector<TextPatch> LineEdits(QStringView from, QStringView to);

// The document's text with "\n" between paragraphs (nothing else changed).
QString DocumentText(const QTextDocument *doc);

// Makes the document's text `text` by the edits of LineEdits, each a change
// of its own. New text takes `format` when given (otherwise the format at the
// edit). Returns the edits applied.
std::vector<TextPatch> PatchDocument(QTextDocument *doc, const QString &text, const QTextCharFormat *format);

// The edits that turn rows `from` into rows `to` (each row followed by a line
// break), in order of position; rowStart(i) is where row i of `from` begins
// (row from.size() is where the text ends). Rows are compared from both ends;
// between the first and the last differing row each differing row gets its
// own edit when no rows were added or removed (edits a few characters apart
// made one), otherwise the rows between make the edits of LineEdits. Work and edits grow with what differs (and
// the rows compared), never with the length of the rows' text.
std::vector<TextPatch> RowEdits(const QStringList &from, const QStringList &to,
                                const std::function<qsizetype(qsizetype)> &rowStart);

// Makes the document's rows `rows`, each followed by a line break, by the
// edits of RowEdits against `shown`, the document's rows as they are. New
// text takes `format` when given. Returns the edits applied.
std::vector<TextPatch> PatchRows(QTextDocument *doc, const QStringList &shown, const QStringList &rows,
                                 const QTextCharFormat *format);
