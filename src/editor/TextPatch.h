#pragma once
// Editing a pane only where its text differs from the text it should show.
// A screen reader hears every change of a pane, so replacing a whole pane on
// each keystroke would send it the whole text every time.

#include <QString>
#include <QStringView>
#include <QObject>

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

// The text a pane was last given by PatchDocument, kept so that the next
// patch need not read the document again while nothing else changed it. Any
// change of the document made elsewhere makes it read the document again.
class PatchedText {
public:
    PatchedText() = default;
    PatchedText(const PatchedText &) = delete;
    PatchedText &operator=(const PatchedText &) = delete;
    ~PatchedText() { QObject::disconnect(watch_); }
    std::vector<TextPatch> patch(QTextDocument *doc, const QString &text, const QTextCharFormat *format);
private:
    QMetaObject::Connection watch_;
    QString text_;
    bool known_ = false;
    bool patching_ = false;
    QTextDocument *doc_ = nullptr;
};
