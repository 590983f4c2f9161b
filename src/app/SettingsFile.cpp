#include "app/SettingsFile.h"

#include "tables/CodePage.h"

#include <climits>

// The file's bytes as text: UTF-8 after its byte-order mark, else Windows-1252.
static QString fromFileBytes(const QByteArray &bytes)
{
    std::string_view view(bytes.constData(), size_t(bytes.size()));
    const std::u16string text = StripUtf8Bom(view) ? DecodeUtf8(view) : DecodeWindows1252(view);
    return QString::fromStdU16String(text);
}

QString TrimBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

int ReadNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Past INT_MAX the value stops growing: it can only be cut to the bound.
    long long value = 0;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
        if (value <= INT_MAX)
            value = value * 10 + (text.at(i).unicode() - u'0');
        ++i;
    }
    if (negative)
        value = -value;
    return int(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

// Text after the first "=" (the whole line when there is none).
static QString afterEquals(const QString &line)
{
    return line.mid(line.indexOf(u'=') + 1);
}

// Text between the first "=" and the comma at `comma` (empty when the comma
// is missing or comes first).
static QString betweenEqualsAnd(const QString &line, qsizetype comma)
{
    const qsizetype eq = line.indexOf(u'=');
    if (comma < 0 || comma <= eq + 1)
        return {};
    return line.mid(eq + 1, comma - eq - 1);
}

static int numberOrDefault(const QString &text, SettingRange range, int fallback)
{
    const int v = ReadNumber(TrimBlanks(text));
    return range.holds(v) ? v : fallback;
}

// A print value is kept as typed unless it is a whole number (sign and digits
// only) outside its range, which takes the nearest bound.
static QString printValue(const QString &text, SettingRange range)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    if (i == text.size())
        return text;
    for (; i < text.size(); ++i)
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return text;
    const int v = ReadNumber(text);
    if (range.holds(v))
        return text;
    return QString::number(v < range.low ? range.low : range.high);
}

void ApplySettingsLine(const QString &line, Settings &s)
{
    // Keys are looked for before the first "=": a value may hold any text.
    const qsizetype eq = line.indexOf(u'=');
    const QString key = eq < 0 ? line : line.left(eq);
    const Settings defaults;

    if (key.contains(QLatin1String("data directory")))
        s.dataDirectory = TrimBlanks(afterEquals(line));
    if (key.contains(QLatin1String("timer")))
        s.timerInterval = numberOrDefault(afterEquals(line), TimerIntervalRange, defaults.timerInterval);
    if (key.contains(QLatin1String("sintesi")))
        s.speechRate = numberOrDefault(afterEquals(line), SpeechRateRange, defaults.speechRate);
    // Name and size are split at the last comma: the size is a number, the
    // name may hold a comma.
    auto readFont = [&line](QString &name, QString &size) {
        const qsizetype comma = line.lastIndexOf(u',');
        name = TrimBlanks(betweenEqualsAnd(line, comma));
        const QString points = TrimBlanks(line.mid(comma + 1));
        if (FontSizeRange.holds(ReadNumber(points)))
            size = points;
    };
    if (key.contains(QLatin1String("braille8p font")))
        readFont(s.unicodeFontName, s.unicodeFontSize);
    if (key.contains(QLatin1String("braille6p font")))
        readFont(s.sixDotFontName, s.sixDotFontSize);
    if (key.contains(QLatin1String("visualizza"))) {
        const qsizetype comma = line.indexOf(u',');
        s.viewMode = TrimBlanks(betweenEqualsAnd(line, comma));
        s.activeWindow = ReadNumber(TrimBlanks(line.mid(comma + 1))) == 2 ? 2 : 1;
    }
    if (key.contains(QLatin1String("lingua")))
        s.languageRead = true;
    if (key.contains(QLatin1String("schermo"))) {
        const QString all = TrimBlanks(line) + u',';
        const QStringList pieces = afterEquals(all).split(u',');
        int values[4] = {0, 0, 0, 0};
        int n = 0;
        // The text after the last "," is not a value.
        for (qsizetype i = 0; i + 1 < pieces.size() && n < 4; ++i)
            values[n++] = ReadNumber(TrimBlanks(pieces.at(i)));
        if (values[0] > 0) {
            s.top = values[0];
            s.left = values[1];
            s.width = values[2];
            s.height = values[3];
            s.placeRead = true;
        }
    }
    // An empty print value (as a first start used to write) is no value: the
    // one held before stays.
    auto readPrintValue = [&line](QString &value, SettingRange range) {
        const QString text = TrimBlanks(afterEquals(line));
        if (!text.isEmpty())
            value = printValue(text, range);
    };
    if (key.contains(QLatin1String("caratteri per riga")))
        readPrintValue(s.charsPerLine, CharsPerLineRange);
    if (key.contains(QLatin1String("righe per pagina")))
        readPrintValue(s.linesPerPage, LinesPerPageRange);
}

void ReadSettingsText(const QByteArray &bytes, Settings &settings)
{
    const QString text = fromFileBytes(bytes);
    QString line;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == u'\n' || text.at(i) == u'\r') {
            if (!line.isEmpty())
                ApplySettingsLine(line, settings);
            line.clear();
            if (i + 1 < text.size() && text.at(i) == u'\r' && text.at(i + 1) == u'\n')
                ++i;
        } else {
            line.append(text.at(i));
        }
    }
}

QStringList SettingsLines(const Settings &s)
{
    return {
        QStringLiteral("data directory = ") + s.dataDirectory,
        QStringLiteral("timer interval = ") + QString::number(s.timerInterval),
        QStringLiteral("velocit\u00e0 sintesi vocale = ") + QString::number(s.speechRate),
        QStringLiteral("braille8p font = ") + s.unicodeFontName + u',' + s.unicodeFontSize,
        QStringLiteral("braille6p font = ") + s.sixDotFontName + u',' + s.sixDotFontSize,
        QStringLiteral("visualizzazione = ") + s.viewMode + u',' + QString::number(s.activeWindow),
        QStringLiteral("lingua = 1"),
        QStringLiteral("dimensioni schermo = ") + QString::number(s.top) + QStringLiteral(" , ")
            + QString::number(s.left) + QStringLiteral(" , ") + QString::number(s.width)
            + QStringLiteral(" , ") + QString::number(s.height),
        QStringLiteral("n.caratteri per riga = ") + s.charsPerLine,
        QStringLiteral("n.righe per pagina = ") + s.linesPerPage,
    };
}

QByteArray SettingsFileBytes(const Settings &settings)
{
    QString text;
    for (const QString &line : SettingsLines(settings))
        text += line + QStringLiteral("\r\n");
    const std::u16string units = text.toStdU16String();
    const std::string bytes = IsWindows1252Representable(units) ? EncodeWindows1252(units)
                                                                : "\xEF\xBB\xBF" + EncodeUtf8(units);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QString VersionTitle(const QString &firstLine)
{
    // Positions as the program's text operations count them (from 1, 0 = not
    // found); a line without the marks gives what those positions give.
    const qsizetype p = firstLine.indexOf(QLatin1String("$Rev::")) + 1;
    const QString revision = TrimBlanks(firstLine.mid(p - 1 + 6, 3));
    const qsizetype q = firstLine.indexOf(QLatin1String(") $")) + 1;
    const qsizetype from = q - 12;  // 1-based
    QString date;
    date = from >= 1 ? firstLine.mid(from - 1, 12) : firstLine.left(12);
    return QStringLiteral("Punctilla - versione 1.") + revision + QStringLiteral(" del ") + date;
}
