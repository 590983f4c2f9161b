#pragma once
// A reusable fixture for Qt tests of the program's windows: the real program
// (all five windows, real table files) in a temporary program folder, with
// scripted dialogs, a recording speech engine and a temporary settings place.
//
//   AppFixture app;                         // start-up without settings file
//   AppFixture app({.settings = bytes});    // with a settings file
//   app.show();                              // shown, painted, active
//   QTest::keyClicks(app.form().unicodePane, "lo");
//   QCOMPARE(app.spoken(), QStringList{...});

#include "editor/DialogService.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "editor/PaneAlignment.h"
#include "input/Typist.h"

#include "SpeechWindow.h"

#include "editor/Panes.h"

#include <QByteArray>
#include <QDialog>
#include <QFont>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextCursor>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// Dialogs that answer from a script and remember what they were asked.
class ScriptedDialogs : public DialogService {
public:
    QStringList messages;                 // every message box text, in order
    QStringList questions;                // every question text, in order
    std::deque<Answer> answers;           // next answers; when empty: defaultAnswer
    Answer defaultAnswer = No;
    std::deque<QString> openNames;        // next open-dialog results ("" = cancel)
    std::deque<QString> saveNames;        // next save-dialog results ("" = cancel)
    QStringList openFilters, saveFilters; // filters the dialogs were shown with
    QStringList openFolders, saveFolders;
    // Runs a modal window: gets the dialog (shown) and returns its result.
    // Default: rejected.
    std::function<int(QDialog *)> onExec;
    // Font dialog: gets the preset font, may change it; false = cancel.
    std::function<bool(QFont &)> onFont;
    std::function<bool(QPrinter &)> onPrint, onPageSetup;
    int beeps = 0;
    int execs = 0;

    void message(QWidget *, const QString &text) override { messages << text; }
    Answer question(QWidget *, const QString &text, bool withCancel) override;
    QString openFileName(QWidget *, const QString &folder, const QString &filter) override;
    QString saveFileName(QWidget *, const QString &folder, const QString &filter, const QString &) override;
    bool chooseFont(QWidget *, QFont &font) override { return onFont ? onFont(font) : false; }
    bool printDialog(QWidget *, QPrinter &p) override { return onPrint ? onPrint(p) : false; }
    bool pageSetupDialog(QWidget *, QPrinter &p) override { return onPageSetup ? onPageSetup(p) : false; }
    int exec(QDialog *dialog) override;
    void beep() override { ++beeps; }
};

struct AppFixtureOptions {
    std::optional<QByteArray> settings;  // content of punctilla.ini; none = no file
    bool tables = true;                  // copy the table files of data/
    bool informationFile = true;         // copy ifv.ver
    bool programFolderWritable = true;   // false: settings go to the user folder
    // Runs on the program folder before the program starts (extra files).
    std::function<void(const QString &programFolder)> prepare;
    // The speech engine the program speaks through; none = the recording one.
    IEciEngine *engine = nullptr;
    // Where the unsaved text is kept; empty: a folder of the fixture's own.
    QString recoveryFolder;
};

class AppFixture {
public:
    explicit AppFixture(AppFixtureOptions options = {});
    ~AppFixture();

    QTemporaryDir programDir, configDir, workDir, dataDir;
    ProgramPlaces places;
    ScriptedDialogs dialogs;
    RecordingEciEngine engine;
    std::unique_ptr<Program> program;

    MainWindow &form() { return *program->mainWindow; }
    AppState &state() { return program->state; }
    TypingState &typing() { return form().typist().typingState; }

    // Shows the main window and waits until it is painted and active.
    void show();
    // Texts handed to the speech engine since the start (or the last clear).
    QStringList spoken() const { return engine.spokenTexts(); }
    void clearSpoken() { engine.clear(); }
    // Whether a message or question was spoken: some spoken text holds its
    // first line (the speech engine's code page turns Greek letters into "?").
    bool saidAloud(const QString &text) const;
    // The text of a pane with "\n" line breaks.
    QString unicodeText();
    QString sixDotText();
    // What a full conversion of the Unicode pane's rows puts into the 6-dot
    // pane, "\n" after every row: the reference for the patched pane.
    QString fullSixDotConversion();

    QString programFolder() const { return places.programFolder; }
    QString settingsPathInProgramFolder() const { return places.programFolder + "punctilla.ini"; }
    QString settingsPathInUserFolder() const { return places.userConfigFolder + "punctilla.ini"; }

    // Where the real table files are.
    static QString dataFolder();
};

// Text and caret of either pane (QTextEdit or QPlainTextEdit); setCaret is
// the panes' own.
template <class Pane> void setText(Pane *pane, const QString &text, int caret)
{
    pane->setPlainText(text);
    setCaret(pane, caret);
}

// Ten settings lines joined with CR LF, in Windows-1252.
QByteArray SettingsBytes(const QStringList &lines);
