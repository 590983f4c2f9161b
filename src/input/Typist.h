#pragma once
// Typing and composition on the two panes: the echo of every key, the 6-dot
// chord keyboard and its timer, the "^" key, the diacritic commands, the
// character list and the insertion of composed characters. The main window
// hands its key events here (see MainWindow::eventFilter); the texts' own
// alignment follows from the panes' change signals.
//
// Key handlers receive typed characters as the window reports them:
// Backspace 8, Enter 13, Escape 27, otherwise the character the key produced.
// A handler that sets the key to 0 consumes it.

#include <QObject>
#include <QString>
#include <QTextCharFormat>

class QListWidget;
class QTimer;
class QWidget;
class MenuCommand;
class UnicodePane;
class SixDotPane;
class DialogService;
class Speaker;
struct AppState;
struct CharacterTables;

// The widgets and menu commands typing works on; the main window makes them.
struct TypingControls {
    QWidget *window = nullptr;  // parent of message boxes
    UnicodePane *unicodePane = nullptr;
    SixDotPane *sixDotPane = nullptr;
    QListWidget *characterList = nullptr;
    QListWidget *characterDetails = nullptr;  // detail lines of the list (never shown)
    MenuCommand *keyboardMenu = nullptr, *sixDotChordsAction = nullptr, *eightDotChordsAction = nullptr,
                *qwertyAction = nullptr;
    MenuCommand *marksMenu = nullptr, *roughBreathingAction = nullptr, *smoothBreathingAction = nullptr,
                *acuteAction = nullptr, *circumflexAction = nullptr, *graveAction = nullptr,
                *iotaSubscriptAction = nullptr, *iotaSubscriptStarAction = nullptr, *diaeresisAction = nullptr,
                *longVowelAction = nullptr, *shortVowelAction = nullptr, *removeMarksAction = nullptr;
    MenuCommand *showAllCharactersAction = nullptr, *showMarksOnlyAction = nullptr;
};

// What typing keeps between keys.
struct TypingState {
    int keyboardMode = 0;       // 0 = ordinary keyboard, 1 = 6-dot chord keyboard
    bool insertCharMode = false;  // "Inserisci caratteri" mode ("^" key)
    bool capitalNext = false;   // capital-sign chord typed
    QString chordKeys;          // keys collected for the chord being typed
    QString chordChar;          // character produced by the last chord
    QString lastInsertKey;      // key of the character last chosen for insertion
    QString composeKey, composedChars;  // input and result of a Beta Code lookup
    QString charBeforeCaret;    // character before the Unicode pane's caret
    QString lastChar;           // last character typed or deleted
    QString currentCharName;    // spoken name of the current character
    QString keyTrace;           // "R" per key press, "T" per chord timer tick
};

// A key typed into a dialog's text field (the search and replace fields),
// taken as the active pane would take it.
struct FieldEdit {
    bool taken = false;    // the field is edited by removing and inserting; the key goes no further
    int removeBefore = 0;  // characters before the caret that the insertion replaces
    QString insert;
    QString echo;          // what is spoken; nothing when empty
};

class Typist : public QObject, public TypingControls {
    Q_OBJECT
public:
    Typist(const TypingControls &controls, AppState &state, const CharacterTables &tables, DialogService &dialogs,
           Speaker &speaker, QObject *parent = nullptr);

    AppState &state() { return st; }
    const CharacterTables &tables() const { return tables_; }
    DialogService &dialogs() { return dialogs_; }
    void speak(const QString &text);
    // The echo of a key that is not typed (one that ends a reading): its
    // punctuation name, "a capo" or the character; nothing for the others.
    void speakKeyName(QChar key);

    TypingState typingState;
    QTimer *chordTimer = nullptr;  // one-shot: a chord is complete when it fires
    // Character format of the text insertIntoUnicodePane puts into the
    // Unicode pane; its size follows the Unicode pane's.
    QTextCharFormat insertionFormat;

    // Insertion with spoken echo.
    void insertIntoUnicodePane(const QString &text);
    void insertIntoSixDotPane(const QString &text);

    // Key preview: every typed character, before the focused control.
    void previewKey(QChar &key);
    void unicodeKeyDown(int &key, Qt::KeyboardModifiers modifiers);
    void unicodeKeyPress(QChar &key);
    void unicodeKeyUp(int &key, Qt::KeyboardModifiers modifiers);
    void sixDotKeyDown(int &key, Qt::KeyboardModifiers modifiers);
    void sixDotKeyPress(QChar &key);
    void sixDotKeyUp(int &key, Qt::KeyboardModifiers modifiers);
    void chordTimeout();

    // Keyboard menu.
    void useSixDotChords();
    void useEightDotChords();
    void useQwerty();

    // Diacritic commands.
    void updateMarksMenu();
    void applyRoughBreathing();
    void applySmoothBreathing();
    void applyAcute();
    void applyCircumflex();
    void applyGrave();
    void applyIotaSubscript();
    void applyIotaSubscriptStar();
    void applyDiaeresis();
    void markLongVowel();
    void markShortVowel();
    void removeMarks();
    void replaceCharBeforeCaret();

    // A key of a text field in the active pane's mode: `key` as the key
    // handlers receive it (Backspace 8), `beforeCaret` and `afterCaret` the
    // field's text on either side of the caret. The typing state is left as
    // it was.
    FieldEdit fieldKey(QChar key, const QString &beforeCaret, const QString &afterCaret);

    // Character list.
    void showAllCharacters();
    void showMarksOnly();
    void characterListKeyPress(QChar &key);
    void insertListedCharacter();
    void speakListedCharacter();

private:
    AppState &st;
    const CharacterTables &tables_;
    DialogService &dialogs_;
    Speaker &speaker_;
};
