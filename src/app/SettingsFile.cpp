#include "app/SettingsFile.h"

#include "tables/CodePage.h"

static QString fromAnsi(const QByteArray &bytes)
{
    const std::u16string text = DecodeWindows1252(std::string_view(bytes.constData(), size_t(bytes.size())));
    return QString::fromStdU16String(text);
}

static QByteArray toAnsi(const QString &text)
{
    const std::string bytes = EncodeWindows1252(text.toStdU16String());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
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
    long long value = 0;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
        if (value < 1000000000LL)
            value = value * 10 + (text.at(i).unicode() - u'0');
        ++i;
    }
    return int(negative ? -value : value);
}

// Text after the first "=" (the whole line when there is none), at most n
// characters (n < 0: all).
static QString afterEquals(const QString &line, qsizetype n = -1)
{
    const qsizetype eq = line.indexOf(u'=');
    return line.mid(eq + 1, n);
}

// Text between the first "=" and the first ",".
static QString betweenEqualsAndComma(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0 || comma <= eq + 1)
        return {};
    return line.mid(eq + 1, comma - eq - 1);
}

static QString afterComma(const QString &line, qsizetype n = -1)
{
    return line.mid(line.indexOf(u',') + 1, n);
}

void ApplySettingsLine(const QString &line, Settings &s)
{
    if (line.contains(QLatin1String("data directory")))
        s.dataDirectory = TrimBlanks(afterEquals(line, 200));
    if (line.contains(QLatin1String("timer")))
        s.timerInterval = ReadNumber(TrimBlanks(afterEquals(line, 20)));
    if (line.contains(QLatin1String("sintesi")))
        s.speechRate = ReadNumber(TrimBlanks(afterEquals(line, 20)));
    if (line.contains(QLatin1String("braille8p font"))) {
        s.unicodeFontName = TrimBlanks(betweenEqualsAndComma(line));
        s.unicodeFontSize = TrimBlanks(afterComma(line));
    }
    if (line.contains(QLatin1String("braille6p font"))) {
        s.sixDotFontName = TrimBlanks(betweenEqualsAndComma(line));
        s.sixDotFontSize = TrimBlanks(afterComma(line));
    }
    if (line.contains(QLatin1String("visualizza"))) {
        s.viewMode = TrimBlanks(betweenEqualsAndComma(line));
        s.activeWindow = ReadNumber(TrimBlanks(afterComma(line, 3)));
        if (s.activeWindow == 0)
            s.activeWindow = 1;
    }
    if (line.contains(QLatin1String("lingua")))
        s.languageRead = true;
    if (line.contains(QLatin1String("schermo"))) {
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
    if (line.contains(QLatin1String("caratteri per riga")))
        s.charsPerLine = TrimBlanks(afterEquals(line, 8));
    if (line.contains(QLatin1String("righe per pagina")))
        s.linesPerPage = TrimBlanks(afterEquals(line, 8));
}

void ReadSettingsText(const QByteArray &bytes, Settings &settings)
{
    const QString text = fromAnsi(bytes);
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
    QByteArray bytes;
    for (const QString &line : SettingsLines(settings))
        bytes += toAnsi(line) + "\r\n";
    return bytes;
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
