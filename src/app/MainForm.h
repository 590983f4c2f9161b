#pragma once
// TForm1: the main window with the Unicode pane RichEdit1, the 6-dot pane
// RichEdit2, the main menu MainMenu1, the character list and the about panel.
//
// The handlers are grouped by the source file that defines them:
//   src/app/MainForm*.cpp          start-up, views, general commands, panes
//                                  and alignment, insertion, settings
//   src/input/Typing.cpp           pane key handlers, chord keyboard, "^",
//                                  diacritic commands, character list
//   src/docs/gui/DocumentCommands.cpp   files, HTML, printing, find/replace
//
// Key events reach the handlers in this order (see MainForm.cpp, eventFilter):
//   1. menu shortcuts (first item in menu order wins, see MenuDispatch);
//   2. FormKeyPress with every typed character (key preview), whatever
//      control has the focus; a key set to 0 is consumed;
//   3. in a pane: RichEditNKeyDown (before the pane deletes anything; a key
//      set to 0 stops the pane), then for Backspace and Enter the pane acts
//      and RichEditNKeyPress follows; for other typed characters
//      RichEditNKeyPress runs first and may swallow (0) or change the key;
//   4. on release of a key: RichEditNKeyUp, after the caret moved.
//   In ListBox1 the same for ListBox1KeyPress.
// Typed characters as the handlers see them: Backspace 8, Enter 13, Escape 27,
// otherwise the character the key produced (Tab moves the focus, types nothing).

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <functional>
#include <memory>
#include <vector>

#include "app/AppState.h"
#include "app/Dialogs.h"
#include "app/MenuItem.h"
#include "app/Panes.h"
#include "app/RowConverter.h"
#include "app/TextPatch.h"
#include "tables/CharTables.h"

class QFrame;
class QLabel;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QKeyEvent;
class QPrinter;
class TDialogs;
class TForm5;
class TForm6;

// Where the program looks for its files.
struct TProgramPlaces {
    QString programFolder;     // tables, ifv.ver, punctilla.ini; ends with '/'
    QString userConfigFolder;  // settings file when the program folder is not writable; ends with '/'
    // Folder where "velmont.url" and "tarsis.url" are looked up (the current
    // working folder of the program).
    QString workingFolder;
    // Whether the program folder can take the settings file.
    bool programFolderWritable = true;

    static TProgramPlaces ofRunningProgram();
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(TAppState &state, CharacterTables &tables, TDialogs &dialogs,
           const TProgramPlaces &places, QWidget *parent = nullptr);
    ~TForm1() override;

    // Wiring done by the program after the other windows exist.
    void setSpeaker(std::function<void(const QString &)> speak) { speaker_ = std::move(speak); }
    void setInfoWindow(TForm5 *form) { infoWindow_ = form; }
    void setSettingsDialog(TForm6 *form) { settingsDialog_ = form; }
    // "Sincronizza voce" and "TTSpeach" are carried out by the speech windows.
    std::function<void()> onSincronizza;
    std::function<void()> onTSpeach;

    TAppState &state() { return st; }
    CharacterTables &tables() { return tables_; }
    TDialogs &dialogs() { return dialogs_; }
    const TProgramPlaces &places() const { return places_; }

    // ---------------------------------------------------------------- components
    TUnicodePane *RichEdit1 = nullptr;   // Unicode pane ("Braille 8 punti")
    TSixDotPane *RichEdit2 = nullptr;    // 6-dot pane ("Braille 6 punti")
    QListWidget *ListBox1 = nullptr;     // character list
    QListWidget *ListBox2 = nullptr;     // detail lines of the character list (never shown)
    QFrame *Panel1 = nullptr;            // about panel
    QLabel *Label2 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;     // credits in the about panel
    QPushButton *Button2 = nullptr;      // the about panel's "Ok"
    QTimer *Timer1 = nullptr;            // chord timer (one-shot)
    QTimer *Timer3 = nullptr;            // hides the about panel
    // Character format of the text InsertInUnicodePane puts into the Unicode
    // pane (what the hidden insertion buffer RichEdit3 carried); its size
    // follows the Unicode pane's.
    QTextCharFormat RichEdit3Format;

    // ---------------------------------------------------------------- menu MainMenu1
    QMenuBar *MainMenu1 = nullptr;
    // File
    TMenuItem *File1, *Nuovo1, *ApriUnicode1, *Salva1, *Salvacolnome1, *SavainformatoBraille6p1,
        *Impostapagina1, *Stampa1, *Stampasufile1, *Esci1;
    // Modifica
    TMenuItem *Modifica1, *Taglia1, *Copia1, *Incolla1, *Seleziona, *trova1, *Sostituisci1, *Elimina1,
        *Acapoautomatico1, *Aumentacarattere1, *Diminuiscicarattere1, *C1, *C2, *C3;
    // Tastiera
    TMenuItem *Tastiera1, *Dattilobraille1, *Dattilobraille2, *Qwerty1;
    // Testo attivo:
    TMenuItem *attiva2, *Unicode2, *AttivaBraille6punti2;
    // Lingua
    TMenuItem *Lingua1, *Italiano1, *Greco1, *controlla1;
    TMenuItem *Modalit1;
    // Accenti e diacritici
    TMenuItem *Accentiediacritici1, *spiritoaspro1, *conspiritodolce1, *conaccentoacuto1,
        *conaccentocirconflesso1, *conaccentograve1, *coniotasottoscritto1, *iotasottoscritto1,
        *condieresi1, *vocalelunga1, *vocalebreve1, *eliminaacc1;
    // Mostra caratteri
    TMenuItem *Showcar, *Mostra1, *Soloaccentiediacritici1;
    TMenuItem *Font1;
    // Sintesi vocale on
    TMenuItem *Sintesivocale1, *Attiva1, *Sincronizza1;
    TMenuItem *Opzioni1;
    // Visualizza
    TMenuItem *Visualizza1, *testosingolo1, *testodoppio1;
    // Allineamento testi
    TMenuItem *Allineamentotesti1, *Contestuale1, *Acomando1, *Allinea1;
    TMenuItem *TSpeach1;
    // ?
    TMenuItem *esp, *Aiuto1, *Informazioni1;

    // Top-level items in menu order (the shortcut walk goes through them).
    const std::vector<TMenuItem *> &menuRoots() const { return menuRoots_; }

    // ---------------------------------------------------------------- program (app)
    void FormCreate();
    void FormPaint();
    void FormActivate();
    void FormCloseQuery(bool &canClose);
    void FormClose();
    void FormResize();

    // The one speech operation (through the speech window).
    void SpeakText(const QString &text);
    // Current text attributes of the Unicode pane: of the selection when there
    // is one, else the attributes new text gets.
    QTextCharFormat CurrText() const;
    void setCurrText(const QTextCharFormat &format);

    // Insertion with spoken echo.
    void InsertInUnicodePane(const QString &text);
    void InsertInSixDotPane(const QString &text);

    // Whole-text conversions into the other pane (patching only what differs).
    void converti1Click();
    void traduciinUnicode1Click();
    // Rows of the panes as displayed.
    QStringList unicodeRows() const;
    QStringList sixDotRows() const;

    // Active window and alignment.
    void Unicode1Click();
    void TestoBraille6punti1Click();
    void Contestuale1Click();
    void Acomando1Click();
    void Allinea1Click();
    void RichEdit1Change();
    void RichEdit2Change();
    void RichEdit1Enter();
    void RichEdit2Enter();

    // General commands.
    void Esci1Click();
    void Taglia1Click();
    void Copia1Click();
    void Incolla1Click();
    void SelezionaClick();
    void Elimina1Click();
    void Acapoautomatico1Click();
    void Aumentacarattere1Click();
    void Diminuiscicarattere1Click();
    void Inserisci1Click();
    void Inserisci2Click();
    void Inserisci3Click();
    void Italiano1Click();
    void Greco1Click();
    void controlla1Click();
    void Modalit1Click();
    void Font1Click();
    void testosingolo1Click();
    void testodoppio1Click();
    void Sincronizza1Click();
    void TSpeach1Click();

    // Settings.
    void ReadSettings();
    bool SaveSettings();        // false when the file could not be written (reported once)
    QString settingsFilePath() const;
    void Opzioni1Click();

    // Information viewer and about panel.
    void aiuto1Click();
    void Informazioni1Click();
    void Button2Click();
    void Timer3Timer();
    void Label2Click();
    void Label4Click();

    // ---------------------------------------------------------------- typing (src/input/Typing.cpp)
    // Key preview: every typed character, before the focused control.
    void FormKeyPress(QChar &key);
    void RichEdit1KeyDown(int &key, Qt::KeyboardModifiers shift);
    void RichEdit1KeyPress(QChar &key);
    void RichEdit1KeyUp(int &key, Qt::KeyboardModifiers shift);
    void RichEdit2KeyDown(int &key, Qt::KeyboardModifiers shift);
    void RichEdit2KeyPress(QChar &key);
    void RichEdit2KeyUp(int &key, Qt::KeyboardModifiers shift);
    void Timer1Timer();
    void Dattilobraille1Click();
    void Dattilobraille2Click();
    void Qwerty1Click();
    void Accentiediacritici1Click();
    void spiritoaspro1Click();
    void conspiritodolce1Click();
    void conaccentoacuto1Click();
    void conaccentocirconflesso1Click();
    void conaccentograve1Click();
    void coniotasottoscritto1Click();
    void iotasottoscritto1Click();
    void condieresi1Click();
    void vocalelunga1Click();
    void vocalebreve1Click();
    void eliminaacc1Click();
    void ReplaceCharBeforeCaret();
    void Mostra1Click();
    void Soloaccentiediacritici1Click();
    void ListBox1KeyPress(QChar &key);
    void ListBox1DblClick();
    void ListBox1ContextPopup();

    // ---------------------------------------------------------------- documents (src/docs/gui/DocumentCommands.cpp)
    void Nuovo1Click();
    void ApriUnicode1Click();
    // Save and Save As return true when the active pane was written to a file.
    bool Salva1Click();
    bool Salvacolnome1Click();
    TDialogs::Answer ChangedTextPrompt();  // Cancel ends the command; "nothing asked" = No
    void Salvacomehtml1click();
    void Impostapagina1Click();
    void Stampa1Click();
    void Stampasufile1Click();
    void trova1Click();
    void Sostituisci1Click();

    // Runs the menu shortcut rule for a key event; true when the key was a
    // menu shortcut (it is then consumed).
    bool dispatchMenuShortcut(QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void firstActivation();  // FormActivate for the first showing only

private:
    void buildComponents();
    void buildMenu();
    void setActivePaneFocus();
    bool handlePaneKeyPress(QWidget *pane, QKeyEvent *event);
    bool handlePaneKeyRelease(QWidget *pane, QKeyEvent *event);
    bool handleListKeyPress(QKeyEvent *event);
    void deliverToWidget(QWidget *target, QKeyEvent *event);
    void reportSettingsWriteFailure(const QString &path);
    void openShortcutFile(const QString &fileName);
    void setLanguageMenuGreek(const QString &linguaCaption);

    TAppState &st;
    CharacterTables &tables_;
    TDialogs &dialogs_;
    TProgramPlaces places_;
    TForm5 *infoWindow_ = nullptr;
    TForm6 *settingsDialog_ = nullptr;
    std::function<void(const QString &)> speaker_;
    std::vector<TMenuItem *> menuRoots_;
    bool delivering_ = false;           // a key event handed on to its widget
    bool settingsFailureReported_ = false;
    bool firstActivationDone_ = false;   // FormActivate ran for the first showing (firstActivation)
    bool tablesOk_ = true;
    bool patching_ = false;             // an alignment is editing a pane
    bool formatChanging_ = false;       // a style or font command is changing formats only
    bool unicodeFormatsClean_ = true;   // the Unicode pane holds only default formatting
    TPatchedText sixDotShown_, unicodeShown_;  // what the alignment last put into each pane
    TRowConverter toSixDot_, toUnicode_;        // conversions redone from the first changed row

    // ======================================================= private members of src/input (typing)
    // (add here)

    // ======================================================= private members of src/docs/gui (documents)
    // (add here)
};
