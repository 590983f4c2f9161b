#pragma once
// Typing and composition on the two panes. The typist holds what typing
// keeps between keys, inserts characters with their spoken echo and hands
// each key to the part it concerns: the input method of the pane, language
// and keyboard (TypingMode: UnicodeTyping.h, SixDotTyping.h), the chord
// keyboard (ChordKeyboard.h), the diacritic commands (MarkCommands.h), the
// character list (CharacterList.h) and the spoken echo of deletions and
// arrows (KeyEcho.h). The main window hands its key events here (see
// MainWindow::eventFilter); the texts' own alignment follows from the panes'
// change signals.
//
// Key handlers receive typed characters as the window reports them:
// Backspace 8, Enter 13, Escape 27, otherwise the character the key produced.
// A handler that sets the key to 0 consumes it.

#include <QObject>
#include <QString>
#include <QTextCharFormat>

#include <memory>
#include <optional>
#include <string>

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
class KeyEcho;
class ChordKeyboard;
class MarkCommands;
class CharacterList;
class TypingMode;
class BrailleWord;

// The widgets and menu commands typing works on; the main window makes them.
struct TypingControls {
    QWidget *window = nullptr;  // parent of message boxes
    UnicodePane *unicodePane = nullptr;
    SixDotPane *sixDotPane = nullptr;
    QListWidget *characterList = nullptr;
    QListWidget *characterDetails = nullptr;  // detail lines of the list (never shown)
    MenuCommand *keyboardMenu = nullptr, *sixDotChordsAction = nullptr, *eightDotChordsAction = nullptr,
                *qwertyAction = nullptr, *brailleDisplayAction = nullptr;
    MenuCommand *marksMenu = nullptr, *roughBreathingAction = nullptr, *smoothBreathingAction = nullptr,
                *acuteAction = nullptr, *circumflexAction = nullptr, *graveAction = nullptr,
                *iotaSubscriptAction = nullptr, *iotaSubscriptStarAction = nullptr, *diaeresisAction = nullptr,
                *longVowelAction = nullptr, *shortVowelAction = nullptr, *removeMarksAction = nullptr;
    MenuCommand *showAllCharactersAction = nullptr, *showMarksOnlyAction = nullptr;
};

// The keyboard modes of the "Tastiera" menu.
enum KeyboardMode : int {
    kOrdinaryKeyboard = 0,       // "Imposta Qwerty": Beta Code keys in Greek
    kSixDotChordKeyboard = 1,    // "Imposta Dattilobraille 6p": F D S J K L chords, braille6.tab
    kEightDotChordKeyboard = 2,  // "Imposta Dattilobraille 8p": F D S J K L A ; chords, braille8.tab
    kBrailleDisplayKeyboard = 3, // "Imposta Barra braille": the braille display's keys
};

// What typing keeps between keys.
struct TypingState {
    int keyboardMode = kOrdinaryKeyboard;  // a KeyboardMode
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

class Typist : public QObject, public TypingControls {
    Q_OBJECT
public:
    Typist(const TypingControls &controls, AppState &state, const CharacterTables &tables, DialogService &dialogs,
           Speaker &speaker, QObject *parent = nullptr);
    ~Typist() override;

    AppState &state() { return st; }
    const CharacterTables &tables() const { return tables_; }
    DialogService &dialogs() { return dialogs_; }
    KeyEcho &echo() { return *echo_; }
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
    // The Beta Code lookup of composition: `key` becomes composeKey, its
    // character composedChars (empty when no row has the key) and its name
    // the current name.
    void lookupBetaCode(const QString &key);
    // composedChars replaces the character before the Unicode pane's caret
    // (a beep when there is nothing to put).
    void replaceCharBeforeCaret();
    // The current name, when there is one.
    void setCurrentName(const std::optional<std::u16string> &name);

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
    void useBrailleDisplay();
    // The Greek word being typed in braille into the Unicode pane.
    BrailleWord &brailleWord() { return *brailleWord_; }

    // Diacritic commands (MarkCommands).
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

    // Character list (CharacterList).
    void showAllCharacters();
    void showMarksOnly();
    void characterListKeyPress(QChar &key);
    void insertListedCharacter();
    void speakListedCharacter();

private:
    enum Pane { UnicodePaneKeys, SixDotPaneKeys };
    TypingMode &modeFor(Pane pane);
    bool chordKeyboardOn() const;
    void setKeyboardMode(KeyboardMode mode);

    AppState &st;
    const CharacterTables &tables_;
    DialogService &dialogs_;
    Speaker &speaker_;
    std::unique_ptr<KeyEcho> echo_;
    std::unique_ptr<ChordKeyboard> chords_;
    std::unique_ptr<MarkCommands> marks_;
    std::unique_ptr<CharacterList> characterList_;
    std::unique_ptr<BrailleWord> brailleWord_;
    std::unique_ptr<TypingMode> betaCodeKeys_, latinKeys_, greekChords_, latinChords_, sixDotKeys_, sixDotChords_,
        unicodeBrailleKeys_, unicodeEightDotChords_, sixDotBrailleKeys_, sixDotEightDotChords_;
};
