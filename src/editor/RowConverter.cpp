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
    const QStringList &out = convertRows(tables, kind, rows);
    if (kind == Kind::ToSixDot && rows.isEmpty())
        return {};
    qsizetype length = 0;
    for (const QString &r : out)
        length += r.size() + 1;
    QString text;
    text.reserve(length);
    for (const QString &r : out) {
        text += r;
        text += u'\n';
    }
    return text;
}

const QStringList &RowConverter::convertRows(const CharacterTables &tables, Kind kind, const QStringList &rows,
                                             const std::function<void()> &longWork)
{
    if (kind == Kind::ItalianCopy || rows.isEmpty()) {
        valid_ = false;
        in_.clear();
        before_.clear();
        out_ = kind == Kind::ItalianCopy ? rows : QStringList();
        return out_;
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
    if (prefix == n && n == m && valid_)
        return out_;
    qsizetype suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix && rows.at(n - 1 - suffix) == in_.at(m - 1 - suffix))
        ++suffix;
    // The old row that new row j stands for: the same row before the change
    // and after it; between them row for row when no rows were added or
    // removed (changes far apart, as after a lossy round trip), else none.
    const auto oldRow = [&](qsizetype j) -> qsizetype {
        if (j < prefix)
            return j;
        if (j >= n - suffix)
            return j - n + m;
        return n == m ? j : -1;
    };
    const auto sameRow = [&](qsizetype j) {
        const qsizetype k = oldRow(j);
        return k >= 0 && (j < prefix || j >= n - suffix || rows.at(j) == in_.at(k));
    };
    const bool needsNext = kind == Kind::ToSixDot;
    // A row keeps its old result when it, the state carried into it and (for
    // the 6-dot code) the row after it are as before.
    const auto reusable = [&](qsizetype j, const Carry &carry) {
        const qsizetype k = oldRow(j);
        if (k < 0 || !sameRow(j) || !(before_[size_t(k)] == carry))
            return false;
        if (!needsNext)
            return true;
        if (j + 1 == n)
            return k + 1 == m;
        return k + 1 < m && oldRow(j + 1) == k + 1 && sameRow(j + 1);
    };
    // A 6-dot row depends on the row after it: redo the row before the change.
    qsizetype start = prefix;
    if (needsNext && start > 0)
        --start;
    Carry carry = start == 0 ? Carry{} : start < qsizetype(before_.size()) ? before_[size_t(start)] : end_;
    constexpr qsizetype kLongWork = 2000;  // rows converted before a conversion counts as long
    qsizetype converted = 0;
    // With as many rows as before, results are replaced where they stand;
    // otherwise the new rows [start, j) are made apart and replace the old
    // rows [start, resume).
    const bool inPlace = n == m;
    QStringList redone;
    std::vector<Carry> redoneBefore;
    qsizetype resume = m;
    for (qsizetype j = start; j < n; ++j) {
        if (reusable(j, carry)) {
            const qsizetype k = oldRow(j);
            if (j >= n - suffix) {
                // From here on the old results hold as they are.
                resume = k;
                carry = end_;
                break;
            }
            if (!inPlace) {
                redone.append(out_.at(k));
                redoneBefore.push_back(carry);
            }
            carry = k + 1 < m ? before_[size_t(k + 1)] : end_;
            continue;
        }
        if (++converted == kLongWork && longWork)
            longWork();
        const Carry into = carry;
        QString result = convertRow(tables, kind, rows, int(j), carry);
        if (inPlace) {
            out_[j] = std::move(result);
            before_[size_t(j)] = into;
        } else {
            redone.append(std::move(result));
            redoneBefore.push_back(into);
        }
    }
    if (!inPlace) {
        const qsizetype removed = resume - start, added = redone.size();
        const qsizetype common = std::min(removed, added);
        for (qsizetype i = 0; i < common; ++i) {
            out_[start + i] = redone.at(i);
            before_[size_t(start + i)] = redoneBefore[size_t(i)];
        }
        if (added > common) {
            out_.insert(start + common, added - common, QString());
            before_.insert(before_.begin() + start + common, redoneBefore.begin() + common, redoneBefore.end());
            for (qsizetype i = common; i < added; ++i)
                out_[start + i] = redone.at(i);
        } else if (removed > common) {
            out_.remove(start + common, removed - common);
            before_.erase(before_.begin() + start + common, before_.begin() + start + removed);
        }
    }
    end_ = carry;
    in_ = rows;
    valid_ = true;
    return out_;
}

QStringList RowsChangedOnlyWhereEdited(const QStringList &shown, const QStringList &oldRows,
                                       const QStringList &oldResult, const QStringList &newRows,
                                       const QStringList &newResult)
{
    const qsizetype before = oldRows.size(), after = newRows.size();
    if (shown.size() != before || oldResult.size() != before || newResult.size() != after)
        return newResult;
    const auto same = [&](qsizetype i, qsizetype j) { return oldRows[i] == newRows[j] && oldResult[i] == newResult[j]; };
    qsizetype head = 0;
    while (head < before && head < after && same(head, head))
        ++head;
    qsizetype tail = 0;
    while (tail < before - head && tail < after - head && same(before - 1 - tail, after - 1 - tail))
        ++tail;
    QStringList rows;
    rows.reserve(after);
    rows << shown.mid(0, head) << newResult.mid(head, after - head - tail) << shown.mid(before - tail, tail);
    return rows;
}
