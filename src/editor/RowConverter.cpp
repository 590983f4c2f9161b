#include "editor/RowConverter.h"

static std::u16string nfcOf(const QString &row)
{
    return NormalizeNfc(std::u16string_view(reinterpret_cast<const char16_t *>(row.constData()), size_t(row.size())));
}

QString RowConverter::convertRow(const CharacterTables &tables, Kind kind, const QStringList &rows, int j,
                                  Carry &carry)
{
    if (kind == Kind::ToSixDot) {
        const std::u16string row = nfcOf(rows.at(j));
        std::optional<std::u16string> next;
        if (j + 1 < rows.size())
            next = nfcOf(rows.at(j + 1));
        std::optional<std::u16string_view> nextView;
        if (next)
            nextView = std::u16string_view(*next);
        return QString::fromStdU16String(SixDotRow(tables.greek, row, nextView, carry.sixDot));
    }
    const QString &row = rows.at(j);
    return QString::fromStdU16String(UnicodeRow(
        tables, std::u16string_view(reinterpret_cast<const char16_t *>(row.constData()), size_t(row.size())),
        carry.unicode));
}

QString RowConverter::convert(const CharacterTables &tables, Kind kind, const QStringList &rows)
{
    if (kind == Kind::ItalianCopy) {
        valid_ = false;
        QString text;
        for (const QString &r : rows)
            text += r + u'\n';
        return text;
    }
    if (rows.isEmpty()) {
        valid_ = false;
        return {};
    }
    if (!valid_ || kind != kind_ || &tables != tables_) {
        in_.clear();
        out_.clear();
        before_.clear();
        kind_ = kind;
        tables_ = &tables;
    }
    const qsizetype n = rows.size(), m = in_.size();
    qsizetype prefix = 0;
    while (prefix < n && prefix < m && rows.at(prefix) == in_.at(prefix))
        ++prefix;
    if (prefix == n && n == m && valid_) {
        // unchanged
    } else {
        qsizetype suffix = 0;
        while (suffix < n - prefix && suffix < m - prefix && rows.at(n - 1 - suffix) == in_.at(m - 1 - suffix))
            ++suffix;
        // A 6-dot row depends on the row after it: redo the row before the change.
        qsizetype start = prefix;
        if (kind == Kind::ToSixDot && start > 0)
            --start;
        Carry carry = start == 0                             ? Carry{}
                       : start < qsizetype(before_.size()) ? before_[size_t(start)]
                                                             : end_;
        QStringList newOut;
        std::vector<Carry> newBefore;
        qsizetype j = start;
        qsizetype resumeOld = -1;  // index in the old rows where the old results hold again
        for (; j < n; ++j) {
            if (j >= n - suffix) {
                const qsizetype k = j - n + m;
                if (k < qsizetype(before_.size()) && before_[size_t(k)] == carry) {
                    resumeOld = k;
                    break;
                }
            }
            newBefore.push_back(carry);
            newOut.append(convertRow(tables, kind, rows, int(j), carry));
        }
        // Splice: old [0, start) + new + old [resumeOld, m).
        QStringList out = out_.mid(0, start);
        std::vector<Carry> before(before_.begin(), before_.begin() + std::min<qsizetype>(start, before_.size()));
        out += newOut;
        before.insert(before.end(), newBefore.begin(), newBefore.end());
        if (resumeOld >= 0) {
            out += out_.mid(resumeOld);
            before.insert(before.end(), before_.begin() + resumeOld, before_.end());
            // end_ stays: the same rows from the same state end the same way.
        } else {
            end_ = carry;
        }
        out_ = std::move(out);
        before_ = std::move(before);
        in_ = rows;
        valid_ = true;
    }
    qsizetype length = 0;
    for (const QString &r : out_)
        length += r.size() + 1;
    QString text;
    text.reserve(length);
    for (const QString &r : out_) {
        text += r;
        text += u'\n';
    }
    return text;
}
