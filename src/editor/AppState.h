#pragma once
// The session state the window, the alignment, the typist and the document
// commands share: settings, the document, which pane is active, the language
// and the view. One instance, owned by the Program. What only typing needs
// is the typist's own (TypingState).

#include <QCursor>
#include <QString>

struct AppState {
    QString programFolder;      // folder of the program file, with trailing '/'
    QString dataFolder;         // folder of the tables and ifv.ver, with trailing '/'
    QString dataDirectory;      // documents folder
    QString versionTitle;       // "Punctilla - versione 1.<rev> del <date>"
    QString documentPath;       // current document, empty = none
    QString documentName;       // its file name without folder

    int activeWindow = 1;       // 1 = Unicode pane (unicodePane), 2 = 6-dot pane (sixDotPane)
    QString viewMode = QStringLiteral("1");  // "1" single text, "2" double text
    int language = 1;           // 1 = Greek, 0 = Italian
    int timerInterval = 150;    // chord timer interval, ms
    int speechRate = 50;        // speech rate handed to the engine

    QString charsPerLine;       // braille print file: characters per line
    QString linesPerPage;       // braille print file: lines per page, "0" = no breaks
    QString unicodeFontName, unicodeFontSize;
    QString sixDotFontName, sixDotFontSize;

    bool alignOnCommand = false;      // false = "Contestuale", true = "A comando"
    bool italianPassageOpen = false;  // Italian opening mark put, closing mark due
    bool fontChanging = false;        // "Aumenta carattere" in progress
    bool firstPaintDone = false;

    int unicodeCaret = 0, sixDotCaret = 0;  // saved carets of the two panes

    QCursor savedCursor;
};
