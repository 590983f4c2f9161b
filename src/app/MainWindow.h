#pragma once
// MainWindow: the main window with the Unicode pane ("Braille 8 punti"), the
// 6-dot pane ("Braille 6 punti"), the main menu, the character list and the
// about panel.
//
// The window builds the widgets and the menu and wires them to the parts
// that do the work:
//   editor/PaneAlignment     the two texts' alignment (alignment())
//   input/Typist             key handlers, chord keyboard, "^", diacritic
//                            commands, character list (typist())
//   docs/gui/DocumentCommands   files, HTML, printing, find/replace (documents())
//   speech/SpeechWindow      reached through the Speaker given to setSpeaker
// Its own slots (MainWindow*.cpp): start-up, views, fonts and styles,
// clipboard, language, active pane, settings, about panel.
//
// Key events reach the handlers in this order (see MainWindow.cpp, eventFilter):
//   1. menu shortcuts (first item in menu order wins, see MenuDispatch);
//   2. Typist::previewKey with every typed character (key preview), whatever
//      control has the focus; a key set to 0 is consumed;
//   3. in a pane: Typist::unicodeKeyDown/sixDotKeyDown (before the pane deletes anything; a key
//      set to 0 stops the pane), then for Backspace and Enter the pane acts
//      and the pane's key press handler follows; for other typed characters
//      the key press handler runs first and may swallow (0) or change the key;
//   4. on release of a key: the pane's key up handler, after the caret moved.
//   In characterList the same for characterListKeyPress.
// Typed characters as the handlers see them: Backspace 8, Enter 13, Escape 27,
// otherwise the character the key produced (Tab moves the focus, types nothing).

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <functional>
#include <memory>
#include <vector>

#include "editor/AppState.h"
#include "docs/gui/DocumentCommands.h"
#include "editor/DialogService.h"
#include "editor/MenuCommand.h"
#include "editor/Panes.h"
#include "editor/Speaker.h"
#include "tables/CharTables.h"

class QFrame;
class QLabel;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QKeyEvent;
class Typist;
class DocumentRecovery;
class PaneAlignment;
class QPrinter;
class DialogService;
class InfoViewer;
class SettingsDialog;
struct Settings;

// Where the program looks for its files.
struct ProgramPlaces {
    QString programFolder;     // tables, ifv.ver, punctilla.ini; ends with '/'
    QString userConfigFolder;  // settings file when the program folder is not writable; ends with '/'
    // Folder where "velmont.url" and "tarsis.url" are looked up (the current
    // working folder of the program).
    QString workingFolder;
    // Whether the program folder can take the settings file.
    bool programFolderWritable = true;
    // Where the unsaved text is kept against a crash (~/.local/share/punctilla/);
    // empty: not kept.
    QString recoveryFolder;

    static ProgramPlaces ofRunningProgram();
};

class MainWindow : public QMainWindow, public DocumentHost {
    Q_OBJECT
public:
    MainWindow(AppState &state, CharacterTables &tables, DialogService &dialogs,
           const ProgramPlaces &places, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Wiring done by the program after the other windows exist.
    void setSpeaker(std::function<void(const QString &)> speak) { speaker_.setTarget(std::move(speak)); }
    void setInfoWindow(InfoViewer *form) { infoWindow_ = form; }
    void setSettingsDialog(SettingsDialog *form) { settingsDialog_ = form; }
    // "Sincronizza voce" and "TTSpeach" are carried out by the speech windows.
    std::function<void()> onSynchronizeSpeech;
    std::function<void()> onReadGreek;
    // Ends the Greek reading in progress, its sound first; false when none
    // was going on. A key pressed during a reading only ends it.
    std::function<bool()> onStopReading;

    AppState &state() { return st; }
    CharacterTables &tables() { return tables_; }
    DialogService &dialogs() { return dialogs_; }
    const ProgramPlaces &places() const { return places_; }
    // Typing and composition on the panes (chord timer, character list, marks).
    Typist &typist() { return *typist_; }
    // The two texts' alignment and rows.
    PaneAlignment &alignment() { return *alignment_; }
    // Files, printing, find and replace.
    DocumentCommands &documents() { return *documents_; }
    // The unsaved text kept against a crash; none without a recovery folder.
    DocumentRecovery *recovery() { return recovery_; }

    // ---------------------------------------------------------------- components
    UnicodePane *unicodePane = nullptr;   // Unicode pane ("Braille 8 punti")
    SixDotPane *sixDotPane = nullptr;    // 6-dot pane ("Braille 6 punti")
    QListWidget *characterList = nullptr;     // character list
    QListWidget *characterDetails = nullptr;     // detail lines of the character list (never shown)
    QFrame *aboutPanel = nullptr;            // about panel
    QLabel *velmontLink = nullptr, *tarsisLink = nullptr, *aboutTitle = nullptr;
    QPlainTextEdit *creditsText = nullptr;     // credits in the about panel
    QPushButton *aboutOkButton = nullptr;      // the about panel's "Ok"
    QTimer *aboutTimer = nullptr;            // hides the about panel

    // ---------------------------------------------------------------- menu mainMenu
    QMenuBar *mainMenu = nullptr;
    // File
    MenuCommand *fileMenu, *newAction, *openAction, *saveAction, *saveAsAction, *saveAsHtmlAction,
        *pageSetupAction, *printAction, *printBrailleFileAction, *exitAction;
    MenuCommand *exportBrfAction, *exportPefAction;  // enabled with printBrailleFileAction
    MenuCommand *exportOdtAction;
    // Modifica
    MenuCommand *editMenu, *cutAction, *copyAction, *pasteAction, *selectAllAction, *findAction, *replaceAction, *deleteAction,
        *wordWrapAction, *enlargeFontAction, *shrinkFontAction, *boldAction, *italicAction, *underlineAction;
    // Tastiera
    MenuCommand *keyboardMenu, *sixDotChordsAction, *eightDotChordsAction, *qwertyAction, *brailleDisplayAction;
    // Testo attivo:
    MenuCommand *activePaneMenu, *activateUnicodeAction, *activateSixDotAction;
    MenuCommand *samePlaceAction;  // the other pane, caret on the same character
    // Lingua
    MenuCommand *languageMenu, *italianAction, *greekAction, *tellLanguageAction;
    MenuCommand *tellActivePaneAction;
    // Accenti e diacritici
    MenuCommand *marksMenu, *roughBreathingAction, *smoothBreathingAction, *acuteAction,
        *circumflexAction, *graveAction, *iotaSubscriptAction, *iotaSubscriptStarAction,
        *diaeresisAction, *longVowelAction, *shortVowelAction, *removeMarksAction;
    // Mostra caratteri
    MenuCommand *characterListMenu, *showAllCharactersAction, *showMarksOnlyAction;
    MenuCommand *fontAction;
    // Sintesi vocale on
    MenuCommand *speechMenu, *speechOffAction, *synchronizeSpeechAction;
    MenuCommand *settingsAction;
    // Visualizza
    MenuCommand *viewMenu, *singleViewAction, *doubleViewAction;
    // Allineamento testi
    MenuCommand *alignmentMenu, *alignAsYouTypeAction, *alignOnCommandAction, *alignAction;
    MenuCommand *readGreekAction;
    // ?
    MenuCommand *helpMenu, *helpAction, *aboutAction;

    // Top-level items in menu order (the shortcut walk goes through them).
    const std::vector<MenuCommand *> &menuRoots() const { return menuRoots_; }

    // ---------------------------------------------------------------- program (app)
    void startUp();
    void firstPaint();
    void restoreFocus();
    void queryClose(bool &canClose);
    void finishClose();
    void layoutPanes();
    // False when the start-up could not be completed (damaged tables): the
    // program then ends without showing the window.
    bool startedUp() const { return tablesOk_; }

    // The one speech operation (through the speech window).
    void speak(const QString &text);
    // Current text attributes of the Unicode pane: of the selection when there
    // is one, else the attributes new text gets.
    QTextCharFormat currentTextFormat() const;
    void mergeTextFormat(const QTextCharFormat &format);

    // Active window and alignment.
    void activateUnicodePane() override;
    void activateSixDotPane() override;
    void announceActivePane(bool sixDot);  // "Attivata finestra Braille 6/8 punti"
    // Activates the other pane with its caret where this pane's caret is.
    void activateOtherPaneAtSamePlace();
    void setAlignAsYouType();
    void setAlignOnCommand();
    void alignPanes();
    void unicodePaneFocused();
    void sixDotPaneFocused();

    // General commands.
    void fileExit();
    void editCut();
    void editCopy();
    void editPaste();
    void editSelectAll();
    void editDelete();
    void toggleWordWrap();
    void enlargeFont();
    void shrinkFont();
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void useItalian() override;
    void useGreek() override;
    void tellLanguage();
    void tellActivePane();
    void selectFont();
    void showSingleView();
    void showDoubleView();
    void synchronizeSpeech();
    void readGreek();

    // Settings.
    void readSettings();
    // False when the file could not be written (reported once), or when the
    // settings were never read and are left alone.
    bool saveSettings();
    QString settingsFilePath() const;
    void editSettings();

    // Information viewer and about panel.
    void showHelp();
    void showAbout();
    void closeAbout();
    void aboutTimeout();
    void openVelmontSite();
    void openTarsisSite();

    // Runs the menu shortcut rule for a key event; true when the key was a
    // menu shortcut (it is then consumed).
    bool dispatchMenuShortcut(QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void firstActivation();  // restoreFocus for the first showing only

private:
    void buildComponents();
    void buildMenu();
    void buildFileMenu();
    void buildEditMenu();
    void buildKeyboardMenu();
    void buildActivePaneMenu();
    void buildLanguageMenu();
    void buildMarksMenu();
    void buildCharacterListMenu();
    void buildSpeechMenu();
    void buildViewMenu();
    void buildAlignmentMenu();
    void buildHelpMenu();
    void addMenu(MenuCommand *&member, const char *name, const char *caption, MenuShortcut shortcut, bool withItems,
                 std::function<void()> handler = {});
    void addItem(MenuCommand *&member, const char *name, const char *caption, MenuShortcut shortcut,
                 std::function<void()> handler);
    void buildTypist();
    void buildDocumentCommands();
    void setActivePaneFocus();
    bool handlePaneKeyPress(QWidget *pane, QKeyEvent *event);
    bool handlePaneKeyRelease(QWidget *pane, QKeyEvent *event);
    bool handleListKeyPress(QKeyEvent *event);
    void deliverToWidget(QWidget *target, QKeyEvent *event);
    void reportSettingsWriteFailure(const QString &path);
    void openShortcutFile(const QString &fileName);
    void setLanguageMenuGreek(const QString &linguaCaption);
    void placeWindow(const Settings &settings);

    AppState &st;
    CharacterTables &tables_;
    DialogService &dialogs_;
    ProgramPlaces places_;
    InfoViewer *infoWindow_ = nullptr;
    SettingsDialog *settingsDialog_ = nullptr;
    ForwardingSpeaker speaker_;
    Typist *typist_ = nullptr;
    DocumentCommands *documents_ = nullptr;
    DocumentRecovery *recovery_ = nullptr;
    std::vector<MenuCommand *> menuRoots_;
    MenuCommand *menuBeingFilled_ = nullptr;  // while the menus are built
    bool delivering_ = false;           // a key event handed on to its widget
    bool settingsFailureReported_ = false;
    bool firstActivationDone_ = false;   // restoreFocus ran for the first showing (firstActivation)
    bool tablesOk_ = true;
    bool settingsRead_ = false;         // the settings file was read or made this session
    PaneAlignment *alignment_ = nullptr;
    int readingKey_ = 0;                 // the key that started or ends a reading: its repeats
                                         // and its release are not typing

};
