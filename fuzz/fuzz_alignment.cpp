// The row-by-row conversion that keeps the two panes aligned as the user
// types, against the whole conversion of the same rows. One row converter
// sees a text and then that text edited again and again, as a pane does; after
// every step its result must be the whole conversion's.
//
// Input: one byte of direction (bit 0: 6-dot pane to Unicode, else Unicode to
// 6-dot), then the first text, then edits, cut at NUL bytes. An edit is two
// bytes of position, one of how many units it removes, one of options (bit 0:
// the Italian language, which copies the 6-dot rows) and the inserted text. A
// Unicode text is UTF-8, a 6-dot text Windows-1252; rows are cut at LF only,
// so CR and empty rows reach the conversions too.

#include "FuzzSupport.h"
#include "ProgramTables.h"

#include "convert/Convert.h"
#include "editor/RowConverter.h"
#include "tables/CodePage.h"

namespace {

const CharacterTables* tables = nullptr;

QString Decoded(std::string_view bytes, bool sixDot)
{
    return QString::fromStdU16String(sixDot ? DecodeWindows1252(bytes) : DecodeUtf8(bytes));
}

QString Joined(const Rows& rows)
{
    QString text;
    for (const auto& row : rows) text += QString::fromStdU16String(row) + u'\n';
    return text;
}

// The whole conversion, as the row converter gives it.
QString Whole(RowConverter::Kind kind, const QStringList& rows)
{
    Rows in;
    for (const QString& r : rows) in.push_back(r.toStdU16String());
    switch (kind) {
    case RowConverter::Kind::ToSixDot: {
        const std::optional<Rows> out = SixDotByUnicode(tables->greek, in);
        return out ? Joined(*out) : QString();
    }
    case RowConverter::Kind::ToUnicode: return Joined(UnicodeBySixDot(*tables, in));
    case RowConverter::Kind::ItalianCopy: return Joined(UnicodeBySixDot(*tables, in, UnicodeMode::ItalianCopy));
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const CharacterTables& loaded = ProgramTables();
    tables = &loaded;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const bool fromSixDot = (data[0] & 1) != 0;
    const auto pieces = SplitInput(InputBytes(data + 1, size - 1), std::string_view("\0", 1), 64);
    RowConverter converter;
    QString text = Decoded(pieces[0], fromSixDot);
    for (std::size_t step = 0; step < pieces.size(); ++step) {
        RowConverter::Kind kind = fromSixDot ? RowConverter::Kind::ToUnicode : RowConverter::Kind::ToSixDot;
        if (step > 0) {
            std::string_view edit = pieces[step];
            if (edit.size() < 4) continue;
            const auto byte = [&](std::size_t i) { return std::size_t(uint8_t(edit[i])); };
            const qsizetype at = qsizetype((byte(0) | byte(1) << 8) % std::size_t(text.size() + 1));
            const qsizetype removed = std::min<qsizetype>(qsizetype(byte(2)), text.size() - at);
            if (fromSixDot && (byte(3) & 1)) kind = RowConverter::Kind::ItalianCopy;
            text.replace(at, removed, Decoded(edit.substr(4), fromSixDot));
        }
        const QStringList rows = text.split(u'\n');
        FUZZ_CHECK(converter.convert(*tables, kind, rows) == Whole(kind, rows));
    }
    return 0;
}
