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
