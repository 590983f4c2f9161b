#pragma once
// The conversions of a pane's rows, redone only for the rows that changed
// (and, for the 6-dot code, the row before each: a row's code depends on the
// next row), and after them until the state carried from row to row meets the
// last result again. The result is always the whole conversion's result.

#include "convert/Convert.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The rows a pane should hold after its other pane changed. The pane shows
// `shown`, lined up with `oldRows` of the other pane, which converted to
// `oldResult`; the other pane's rows are now `newRows`, converting to
// `newResult`. The rows before and after the part that changed keep what the
// pane shows, which differs from the conversion only where the round trip is
// not exact (a typographic apostrophe comes back as U+02BC): the student's
// own text is touched only where the other form was edited. When `shown` does
// not line up with `oldRows`, `newResult` itself.
QStringList RowsChangedOnlyWhereEdited(const QStringList &shown, const QStringList &oldRows,
                                       const QStringList &oldResult, const QStringList &newRows,
                                       const QStringList &newResult);

class RowConverter {
public:
    enum class Kind { ToSixDot, ToUnicode, ItalianCopy };

    // The converted rows of `rows` (one per row), each followed by "\n".
    // `rows` empty: ToSixDot gives nothing (the caller leaves its pane as it
    // is), the other kinds give "".
    QString convert(const CharacterTables &tables, Kind kind, const QStringList &rows);
    // The same as rows, one per row, without line breaks. `longWork` is
    // called first when many rows are to be converted.
    const QStringList &convertRows(const CharacterTables &tables, Kind kind, const QStringList &rows,
                                   const std::function<void()> &longWork = {});
    void forget() { valid_ = false; }
    // Whether the last conversion was of this kind (and is still kept), its
    // rows and its result.
    bool holds(Kind kind) const { return valid_ && kind_ == kind; }
    const QStringList &lastRows() const { return in_; }
    const QStringList &lastResult() const { return out_; }

private:
    struct Carry {
        SixDotState sixDot;
        UnicodeState unicode;
        bool operator==(const Carry &o) const = default;
    };
    QString convertRow(const CharacterTables &tables, Kind kind, const QStringList &rows, int j, Carry &carry);

    bool valid_ = false;
    Kind kind_ = Kind::ToSixDot;
    const CharacterTables *tables_ = nullptr;
    QStringList in_;                 // rows last converted
    QStringList out_;                // their results
    std::vector<Carry> before_;     // state carried into each row
    Carry end_;                     // state after the last row
};
