// The settings file's lines, its reading rules, the version line and the
// punctuation names.

#include "editor/Punctuation.h"
#include "app/SettingsFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>

// Readable failure messages.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Every value differs from the defaults a fresh Settings holds (timer 150, rate 50, view "1",
// window 1), so a read-back that left a field untouched fails instead of passing by chance.
Settings sample()
{
    Settings s;
    s.dataDirectory = QStringLiteral("/home/studente/Documenti greci");
    s.timerInterval = 230;
    s.speechRate = 65;
    s.unicodeFontName = QStringLiteral("DejaVu Serif");
    s.unicodeFontSize = QStringLiteral("18");
    s.sixDotFontName = QStringLiteral("DejaVu Sans Mono");
    s.sixDotFontSize = QStringLiteral("16");
    s.viewMode = QStringLiteral("2");
    // Written after the view mode on one line: view "2" and window 2 become "visualizzazione =
    // 2,2".
    s.activeWindow = 2;
    // Top, left, width and height are written in this order on the "dimensioni schermo" line, as
    // "40 , 30 , 900 , 640".
    s.top = 40;
    s.left = 30;
    s.width = 900;
    s.height = 640;
    // The print values are strings and are written as they stand, so "0" lines per page stays "0".
    s.charsPerLine = QStringLiteral("32");
    s.linesPerPage = QStringLiteral("0");
    return s;
}

}  // namespace

// Ten lines in a fixed order, each ended by CR LF; the à of the rate key is the single byte 0xE0
// of the Windows code page, and a "lingua = 1" line is written although the sample sets no
// language.
TEST(SettingsFile, TenLinesInWindows1252WithCrLf)
{
    // The Unicode font goes under "braille8p font" and the six-dot font under "braille6p font",
    // name and size joined by a comma with no blanks.
    const QByteArray bytes = SettingsFileBytes(sample());
    const QByteArray expected =
        "data directory = /home/studente/Documenti greci\r\n"
        "timer interval = 230\r\n"
        "velocit\xe0 sintesi vocale = 65\r\n"
        "braille8p font = DejaVu Serif,18\r\n"
        "braille6p font = DejaVu Sans Mono,16\r\n"
        "visualizzazione = 2,2\r\n"
        "lingua = 1\r\n"
        "dimensioni schermo = 40 , 30 , 900 , 640\r\n"
        "n.caratteri per riga = 32\r\n"
        "n.righe per pagina = 0\r\n";
    EXPECT_EQ(bytes, expected);
}

TEST(SettingsFile, WrittenFileReadsBackTheSameValues)
{
    const Settings written = sample();
    Settings read;
    // ReadSettingsText fills the Settings passed to it, line by line, from the file's bytes.
    ReadSettingsText(SettingsFileBytes(written), read);
    EXPECT_EQ(read.dataDirectory, written.dataDirectory);
    EXPECT_EQ(read.timerInterval, written.timerInterval);
    EXPECT_EQ(read.speechRate, written.speechRate);
    EXPECT_EQ(read.unicodeFontName, written.unicodeFontName);
    EXPECT_EQ(read.unicodeFontSize, written.unicodeFontSize);
    EXPECT_EQ(read.sixDotFontName, written.sixDotFontName);
    EXPECT_EQ(read.sixDotFontSize, written.sixDotFontSize);
    EXPECT_EQ(read.viewMode, written.viewMode);
    EXPECT_EQ(read.activeWindow, written.activeWindow);
    // The place counts as read because the top, 40, is above 0; a top of 0 or below leaves
    // placeRead false.
    EXPECT_TRUE(read.placeRead);
    EXPECT_EQ(read.top, 40);
    EXPECT_EQ(read.left, 30);
    EXPECT_EQ(read.width, 900);
    EXPECT_EQ(read.height, 640);
    EXPECT_EQ(read.charsPerLine, written.charsPerLine);
    EXPECT_EQ(read.linesPerPage, written.linesPerPage);
    // Set because the written file holds the "lingua" line.
    EXPECT_TRUE(read.languageRead);
}

// One line of the file and what it must change; the name becomes the test's name through the
// lambda at the end of the suite, so it holds letters only.
struct LineCase {
    const char *name;
    const char16_t *line;
    std::function<void(const Settings &)> check;
};

class SettingsLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(SettingsLine, Applies)
{
    Settings s;  // defaults: timer 150, rate 50, view "1", window 1
    // One line on its own, with no decoding and no line ending: only the line rules are tested
    // here.
    ApplySettingsLine(QString::fromUtf16(GetParam().line), s);
    GetParam().check(s);
}

INSTANTIATE_TEST_SUITE_P(
    ReadingRules, SettingsLine,
    ::testing::Values(
        LineCase{"FolderNamedTimerSetsOnlyTheFolder", u"data directory = /home/timer/sintesi",
                 [](const Settings &s) {
                     // The folder's text holds "timer" and "sintesi", yet only the folder is set:
                     // timer and rate keep 150 and 50.
                     EXPECT_EQ(s.dataDirectory, QStringLiteral("/home/timer/sintesi"));
                     EXPECT_EQ(s.timerInterval, 150);
                     EXPECT_EQ(s.speechRate, 50);
                 }},
        LineCase{"FolderAtMost200Characters", u"data directory =  /a",
                 [](const Settings &s) { EXPECT_EQ(s.dataDirectory, QStringLiteral("/a")); }},
        LineCase{"NumberStopsAtFirstOtherCharacter", u"timer interval =  220ms",
                 [](const Settings &s) { EXPECT_EQ(s.timerInterval, 220); }},
        LineCase{"SignedNumber", u"velocit\u00e0 sintesi vocale = +75",
                 [](const Settings &s) { EXPECT_EQ(s.speechRate, 75); }},
        LineCase{"SeveralKeysInOneLine", u"timer e sintesi = 120",
                 [](const Settings &s) {
                     // The key is found as a piece of text anywhere in the line, so a line holding
                     // both "timer" and "sintesi" sets both to 120; "# il timer = 175" sets the
                     // timer too, while "Timer Interval" matches nothing.
                     EXPECT_EQ(s.timerInterval, 120);
                     EXPECT_EQ(s.speechRate, 120);
                 }},
        LineCase{"KeysAreCaseSensitive", u"Timer Interval = 90",
                 [](const Settings &s) { EXPECT_EQ(s.timerInterval, 150); }},
        LineCase{"KeyAnywhereInTheLine", u"# il timer = 175",
                 [](const Settings &s) { EXPECT_EQ(s.timerInterval, 175); }},
        LineCase{"FontNameAndSizeTrimmed", u"braille8p font =  DejaVu Serif ,  18 ",
                 [](const Settings &s) {
                     // Blanks around the name and the size are cut: "  DejaVu Serif ,  18 " gives
                     // "DejaVu Serif" and "18".
                     EXPECT_EQ(s.unicodeFontName, QStringLiteral("DejaVu Serif"));
                     EXPECT_EQ(s.unicodeFontSize, QStringLiteral("18"));
                 }},
        LineCase{"ViewWithoutCommaIsEmptyAndWindowOne", u"visualizzazione = 2",
                 [](const Settings &s) {
                     // With no comma the view is left empty rather than taking "2".
                     EXPECT_EQ(s.viewMode, QString());
                     EXPECT_EQ(s.activeWindow, 1);
                 }},
        LineCase{"ActiveWindowZeroBecomesOne", u"visualizzazione = 2,0",
                 [](const Settings &s) {
                     // Any window number but 2 becomes 1: "2,0" and "1, 2345" give 1, "1, 2 "
                     // gives 2.
                     EXPECT_EQ(s.viewMode, QStringLiteral("2"));
                     EXPECT_EQ(s.activeWindow, 1);
                 }},
        LineCase{"ActiveWindowOtherThanTwoIsOne", u"visualizzazione = 1, 2345",
                 [](const Settings &s) { EXPECT_EQ(s.activeWindow, 1); }},
        LineCase{"ActiveWindowTwo", u"visualizzazione = 1, 2 ",
                 [](const Settings &s) { EXPECT_EQ(s.activeWindow, 2); }},
        LineCase{"PlaceAtTopEdgeIgnored", u"dimensioni schermo = 0 , 10 , 800 , 600",
                 [](const Settings &s) { EXPECT_FALSE(s.placeRead); }},
        LineCase{"NegativeTopIgnored", u"dimensioni schermo = -8 , -8 , 1296 , 1010",
                 [](const Settings &s) { EXPECT_FALSE(s.placeRead); }},
        LineCase{"PlaceRead", u"dimensioni schermo = 20 , 10 , 800 , 600",
                 [](const Settings &s) {
                     // A top of 20 is accepted, and the four numbers fill top, left, width and
                     // height in order.
                     EXPECT_TRUE(s.placeRead);
                     EXPECT_EQ(s.top, 20);
                     EXPECT_EQ(s.left, 10);
                     EXPECT_EQ(s.width, 800);
                     EXPECT_EQ(s.height, 600);
                 }},
        LineCase{"FontNameWithACommaSplitAtTheLast", u"braille6p font = Braille, Italia ,14",
                 [](const Settings &s) {
                     // Split at the last comma, so "Braille, Italia ,14" keeps its inner comma in
                     // the name and gives size "14".
                     EXPECT_EQ(s.sixDotFontName, QStringLiteral("Braille, Italia"));
                     EXPECT_EQ(s.sixDotFontSize, QStringLiteral("14"));
                 }},
        LineCase{"LinesPerPageAsTyped", u"n.righe per pagina = 2x",
                 [](const Settings &s) { EXPECT_EQ(s.linesPerPage, QStringLiteral("2x")); }}),
    [](const ::testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

// Whatever the program writes comes back unchanged: no value is cut, a value
// holding a key text or a comma sets nothing else, texts beyond the code page
// survive.
TEST(SettingsFile, EveryWrittenValueReadsBackUnchanged)
{
    // 15 characters of path plus 300 give a folder of 315, which must come back whole.
    const QString longFolder = QStringLiteral("/home/studente/") + QString(300, u'c');
    struct Case {
        const char *name;
        std::function<void(Settings &)> change;
    } const cases[] = {
        {"folder of 300 characters", [&](Settings &s) { s.dataDirectory = longFolder; }},
        {"folder holding every key text",
         [](Settings &s) {
             // Every key text, a comma and an "=" inside the folder: on reading, none of them may
             // set any field but the folder.
             s.dataDirectory = QStringLiteral("/timer/sintesi/schermo/lingua/visualizza, caratteri per riga = 3");
         }},
        {"folder with Greek letters", [](Settings &s) { s.dataDirectory = QStringLiteral("/home/Ἰλιάς/μῆνιν"); }},
        {"timer and rate at the low ends",
         [](Settings &s) {
             // Both ends of each range must be accepted, not replaced by the default.
             s.timerInterval = TimerIntervalRange.low;
             s.speechRate = SpeechRateRange.low;
         }},
        {"timer and rate at the high ends",
         [](Settings &s) {
             s.timerInterval = TimerIntervalRange.high;
             s.speechRate = SpeechRateRange.high;
         }},
        {"a typed timer below the arrows", [](Settings &s) { s.timerInterval = 50; }},
        {"print values at the high ends",
         [](Settings &s) {
             // These are the bounds the reader clamps to: a line asking 12345678 characters gives
             // "250", 201 lines give "200".
             s.charsPerLine = QStringLiteral("250");
             s.linesPerPage = QStringLiteral("200");
         }},
        {"print values at the low ends",
         [](Settings &s) {
             // Lower bounds: 9 characters gives "10", -1 lines gives "0".
             s.charsPerLine = QStringLiteral("10");
             s.linesPerPage = QStringLiteral("0");
         }},
        {"print values empty",
         [](Settings &s) {
             // Empty print values stay empty instead of becoming a bound.
             s.charsPerLine.clear();
             s.linesPerPage.clear();
         }},
        {"print value typed with letters", [](Settings &s) { s.linesPerPage = QStringLiteral("venti"); }},
        {"font names with commas and equals",
         [](Settings &s) {
             // The reader splits a font line at its last comma, so "A,B,C" must survive with its
             // size still found after it.
             s.unicodeFontName = QStringLiteral("Greek, Old=Style");
             s.sixDotFontName = QStringLiteral("A,B,C");
         }},
        {"window far off and large",
         [](Settings &s) {
             // Near the limits of int and with a negative left, the numbers must come back
             // exactly.
             s.top = 2000000000;
             s.left = -2000000000;
             s.width = 12345678;
             s.height = 87654321;
         }},
    };
    // Each case starts again from the sample and changes only its own fields.
    for (const Case &c : cases) {
        Settings written = sample();
        c.change(written);
        Settings read;
        // Sizes the written file does not hold, so a reader that left the fonts' sizes alone would
        // fail.
        read.unicodeFontSize = QStringLiteral("9");  // values the reader must replace
        read.sixDotFontSize = QStringLiteral("9");
        ReadSettingsText(SettingsFileBytes(written), read);
        EXPECT_EQ(read.dataDirectory, written.dataDirectory) << c.name;
        EXPECT_EQ(read.timerInterval, written.timerInterval) << c.name;
        EXPECT_EQ(read.speechRate, written.speechRate) << c.name;
        EXPECT_EQ(read.unicodeFontName, written.unicodeFontName) << c.name;
        EXPECT_EQ(read.unicodeFontSize, written.unicodeFontSize) << c.name;
        EXPECT_EQ(read.sixDotFontName, written.sixDotFontName) << c.name;
        EXPECT_EQ(read.sixDotFontSize, written.sixDotFontSize) << c.name;
        EXPECT_EQ(read.viewMode, written.viewMode) << c.name;
        EXPECT_EQ(read.activeWindow, written.activeWindow) << c.name;
        EXPECT_EQ(read.top, written.top) << c.name;
        EXPECT_EQ(read.left, written.left) << c.name;
        EXPECT_EQ(read.width, written.width) << c.name;
        EXPECT_EQ(read.height, written.height) << c.name;
        EXPECT_EQ(read.charsPerLine, written.charsPerLine) << c.name;
        EXPECT_EQ(read.linesPerPage, written.linesPerPage) << c.name;
    }
}

TEST(SettingsFile, WindowsCodePageUnlessATextNeedsMore)
{
    Settings s = sample();
    // è fits in the Windows code page: written as the one byte 0xE8, with no mark at the start.
    s.dataDirectory = QStringLiteral("/home/caffè");
    EXPECT_TRUE(SettingsFileBytes(s).startsWith("data directory = /home/caff\xe8\r\n"));
    // Greek letters do not fit, so the whole file becomes UTF-8 and starts with the byte order
    // mark EF BB BF.
    s.dataDirectory = QStringLiteral("/home/Ἰλιάς");
    EXPECT_TRUE(SettingsFileBytes(s).startsWith("\xEF\xBB\xBF" "data directory = /home/\xE1\xBC\xB8"));
}

// Numbers outside their range: the timer and the rate take the default, the
// print values the nearest bound, the font size stays as it was; huge numbers
// do not wrap round.
struct RangeCase {
    // Expected values after reading one line into a fresh Settings whose Unicode font size was set
    // to "12"; the print values start empty.
    const char *line;
    int timer, rate;
    const char *chars, *lines, *fontSize;
};

TEST(SettingsFile, NumbersOutsideTheirRange)
{
    // Timer 9 and 5001 fall back to 150 while 10 is kept; rate 201 falls back to 50 while 0 is
    // kept; a font size of 0, 501 or a huge number leaves "12", while 500 is taken; "1a" is no
    // number and is kept as typed.
    const RangeCase cases[] = {
        {"timer interval = -5", 150, 50, "", "", "12"},
        {"timer interval = 0", 150, 50, "", "", "12"},
        {"timer interval = 9", 150, 50, "", "", "12"},
        {"timer interval = 10", 10, 50, "", "", "12"},
        {"timer interval = 5001", 150, 50, "", "", "12"},
        {"timer interval = abc", 150, 50, "", "", "12"},
        {"velocit\xe0 sintesi vocale = 99999999999", 150, 50, "", "", "12"},
        {"velocit\xe0 sintesi vocale = -99999999999999999999999", 150, 50, "", "", "12"},
        {"velocit\xe0 sintesi vocale = 201", 150, 50, "", "", "12"},
        {"velocit\xe0 sintesi vocale = 0", 150, 0, "", "", "12"},
        {"n.caratteri per riga = 12345678", 150, 50, "250", "", "12"},
        {"n.caratteri per riga = 99999999999999999999", 150, 50, "250", "", "12"},
        {"n.caratteri per riga = 9", 150, 50, "10", "", "12"},
        {"n.caratteri per riga = -3", 150, 50, "10", "", "12"},
        {"n.caratteri per riga = 1a", 150, 50, "1a", "", "12"},
        {"n.righe per pagina = -1", 150, 50, "", "0", "12"},
        {"n.righe per pagina = 201", 150, 50, "", "200", "12"},
        {"braille8p font = Serif,0", 150, 50, "", "", "12"},
        {"braille8p font = Serif,-1", 150, 50, "", "", "12"},
        {"braille8p font = Serif,99999999999", 150, 50, "", "", "12"},
        {"braille8p font = Serif,501", 150, 50, "", "", "12"},
        {"braille8p font = Serif,500", 150, 50, "", "", "500"},
    };
    for (const RangeCase &c : cases) {
        Settings s;
        s.unicodeFontSize = QStringLiteral("12");
        // Bytes as the file holds them: \xe0 is a single code-page byte, and one line with no
        // ending is enough.
        ReadSettingsText(QByteArray(c.line), s);
        EXPECT_EQ(s.timerInterval, c.timer) << c.line;
        EXPECT_EQ(s.speechRate, c.rate) << c.line;
        EXPECT_EQ(s.charsPerLine, QString::fromLatin1(c.chars)) << c.line;
        EXPECT_EQ(s.linesPerPage, QString::fromLatin1(c.lines)) << c.line;
        EXPECT_EQ(s.unicodeFontSize, QString::fromLatin1(c.fontSize)) << c.line;
    }
}

TEST(SettingsFile, LinesEndedByLfAloneAndBlankLines)
{
    Settings s;
    // LF alone ends a line, a blank line sets nothing, and the last line is read without any
    // ending.
    ReadSettingsText("timer interval = 111\n\nvelocit\xe0 sintesi vocale = 44", s);
    EXPECT_EQ(s.timerInterval, 111);
    EXPECT_EQ(s.speechRate, 44);
}

TEST(SettingsFile, MissingKeysKeepWhatTheCallerSet)
{
    Settings s;
    s.dataDirectory = QStringLiteral("/programma/");
    // Keys absent from the file leave the caller's values, and languageRead stays false with no
    // "lingua" line.
    ReadSettingsText("timer interval = 111\r\n", s);
    EXPECT_EQ(s.dataDirectory, QStringLiteral("/programma/"));
    EXPECT_EQ(s.speechRate, 50);
    EXPECT_EQ(s.viewMode, QStringLiteral("1"));
    EXPECT_FALSE(s.languageRead);
}

TEST(VersionLine, FromTheRevisionAndDateMarks)
{
    EXPECT_EQ(VersionTitle(QStringLiteral("Punctilla  $Rev:: 1  $  (15 dic. 2026) $")),
              QStringLiteral("Punctilla - versione 1.1 del 15 dic. 2026"));
    EXPECT_EQ(VersionTitle(QStringLiteral("$Rev:: 123 $ $Date:: 2008-05-20 10:11 (mar, 20 mag 2008) $")),
              QStringLiteral("Punctilla - versione 1.12 del  20 mag 2008"));  // three characters
    // With no marks in the input the title still has its fixed words, with the version and date
    // parts empty.
    EXPECT_EQ(VersionTitle(QString()), QStringLiteral("Punctilla - versione 1. del "));
}

TEST(Numbers, ReadAsTheProgramReadsThem)
{
    // Leading blanks are skipped, one sign is read, and reading stops at the first character that
    // is not a digit.
    EXPECT_EQ(ReadNumber(QStringLiteral("  +12x")), 12);
    EXPECT_EQ(ReadNumber(QStringLiteral("-7")), -7);
    // No digits at all gives 0, for letters and for an empty string alike.
    EXPECT_EQ(ReadNumber(QStringLiteral("abc")), 0);
    EXPECT_EQ(ReadNumber(QString()), 0);
    // Numbers beyond the range of int stop at INT_MAX or INT_MIN instead of wrapping round.
    EXPECT_EQ(ReadNumber(QStringLiteral("99999999999")), INT_MAX);
    EXPECT_EQ(ReadNumber(QStringLiteral("2147483647")), INT_MAX);
    EXPECT_EQ(ReadNumber(QStringLiteral("-2147483648")), INT_MIN);
    EXPECT_EQ(ReadNumber(QStringLiteral("-99999999999999999999999999")), INT_MIN);
    // Tabs, spaces, CR and LF are cut at both ends; the blank between letters stays.
    EXPECT_EQ(TrimBlanks(QStringLiteral("\t a b \r\n")), QStringLiteral("a b"));
}

TEST(PunctuationNames, TwentyOneInOrder)
{
    // Indexes run from 0 for space to 20 for '*', and -1 means not a named punctuation mark.
    ASSERT_EQ(PunctuationNames.size(), 21u);
    EXPECT_EQ(PunctuationIndex(u' '), 0);
    EXPECT_EQ(PunctuationIndex(u'*'), 20);
    EXPECT_EQ(PunctuationIndex(u'a'), -1);
    EXPECT_EQ(PunctuationName(QChar(u'+')), QStringLiteral("pi\u00f9"));
    EXPECT_EQ(PunctuationName(QChar(u'\\')), QStringLiteral("controbarra"));
    EXPECT_EQ(PunctuationName(QChar(u'|')), QStringLiteral("barra verticale"));
    // A letter has no name: the result is an empty string.
    EXPECT_EQ(PunctuationName(QChar(u'x')), QString());
}
