#pragma once
// The rows of a pane's document kept as strings beside it, updated from the
// document's own change reports: only the paragraphs an edit touched are
// read again, so a keystroke costs the same on one line or on the Iliad.
// Paragraphs changed by anyone but the alignment are remembered until taken
// (their character formats may need to be made plain again).

#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

class QTextDocument;

class RowMirror : public QObject {
    Q_OBJECT
public:
    explicit RowMirror(QTextDocument *doc, QObject *parent = nullptr);

    // The document's rows: its paragraphs, without the empty one after a
    // final line break (as PaneRows).
    const QStringList &rows() const { return rows_; }
    qsizetype rowCount() const { return rows_.size(); }
    // Whether the last paragraph is empty (the text ends with a line break
    // or is empty).
    bool endsWithLineBreak() const { return lastEmpty_; }

    // While set, changes are the alignment's own and are not remembered.
    void setAligning(bool aligning) { aligning_ = aligning; }
    // Paragraph numbers changed by others since the last call, ascending.
    std::vector<int> takeChangedByOthers();
    // Keeps remembered only the changed paragraphs for which `keep(number)`
    // is true.
    void keepChangedByOthers(const std::function<bool(int)> &keep);

private:
    void contentsChange(int position, int removed, int added);
    void readAll();

    QTextDocument *doc_;
    QStringList rows_;           // every paragraph but an empty last one
    bool lastEmpty_ = true;      // the last paragraph is empty (not in rows_)
    std::vector<char> changed_;  // per paragraph, the last one included: changed by others
    bool anyChanged_ = false;
    bool aligning_ = false;
};
