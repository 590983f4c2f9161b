#pragma once
// The settings file "punctilla.ini": ten lines of "fixed text = value" in the
// system ANSI code page (Windows-1252), CR LF line ends. Reading tests every
// line for each key text anywhere in it, so one line may set several values.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct Settings {
    QString dataDirectory;
    int timerInterval = 150;
    int speechRate = 50;
    QString unicodeFontName, unicodeFontSize;
    QString sixDotFontName, sixDotFontSize;
    QString viewMode = QStringLiteral("1");
    int activeWindow = 1;
    int top = 0, left = 0, width = 0, height = 0;  // main window place and size
    bool placeRead = false;                        // "schermo" seen with top > 0
    QString charsPerLine, linesPerPage;
    bool languageRead = false;                     // a "lingua" line was seen
};

// Trim as the program means it: every code <= U+0020 off both ends.
QString TrimBlanks(const QString &text);
// Number reading: leading blanks and a sign, digits up to the first other
// character; no digits gives 0.
int ReadNumber(const QString &text);

// Applies one line to `settings` (the keys found in it, in table order).
void ApplySettingsLine(const QString &line, Settings &settings);
// Reads the whole file content (Windows-1252 bytes) over `settings`, which
// holds the values that missing keys keep.
void ReadSettingsText(const QByteArray &bytes, Settings &settings);
// The ten lines, as text.
QStringList SettingsLines(const Settings &settings);
// The file content: the ten lines, each ended by CR LF, in Windows-1252.
QByteArray SettingsFileBytes(const Settings &settings);

// Version line from the first line of ifv.ver:
// "Punctilla - versione 1." + revision + " del " + date.
QString VersionTitle(const QString &firstLine);
