#pragma once
// The settings file "punctilla.ini": ten lines of "fixed text = value" in the
// system ANSI code page (Windows-1252), CR LF line ends; a file whose texts
// that code page cannot hold (a folder with Greek letters) is written in UTF-8
// after its byte-order mark instead. Reading tests the text before the first
// "=" of every line for each key text, so one line may set several values,
// while a value (a folder named "timer") never sets anything but its own key.
// Values are taken whole: what the writer writes reads back unchanged.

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

// The values a number in the file may take. The timer and the speech rate go
// well beyond the dialog's arrows, since a typed value is kept; a number
// outside takes the default. The print file's values are held to the
// dialog's ranges, a number outside taking the nearest bound.
struct SettingRange {
    int low, high;
    bool holds(long long v) const { return v >= low && v <= high; }
};
inline constexpr SettingRange TimerIntervalRange{10, 5000};    // ms
inline constexpr SettingRange SpeechRateRange{0, 200};
inline constexpr SettingRange FontSizeRange{1, 500};           // points
inline constexpr SettingRange CharsPerLineRange{10, 250};
inline constexpr SettingRange LinesPerPageRange{0, 200};

// Trim as the program means it: every code <= U+0020 off both ends.
QString TrimBlanks(const QString &text);
// Number reading: leading blanks and a sign, digits up to the first other
// character; no digits gives 0. A number beyond int gives the nearest int.
int ReadNumber(const QString &text);

// Applies one line to `settings` (the keys found in it, in table order). An
// empty print value leaves the one `settings` holds.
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
