// Typist: what typing keeps between keys, insertion with spoken echo, and
// the hand-over of each key to the part it concerns.
//
// The rules that are operations on texts and tables live in
// convert/Compose.h (diacritic composition) and input/KeyRules.h (chords,
// 6-dot codes); the parts here read the panes, call those rules and act.

#include "input/Typist.h"

#include "editor/AppState.h"
#include "editor/DialogService.h"
#include "editor/MenuCommand.h"
#include "editor/Panes.h"
#include "editor/Punctuation.h"
#include "editor/Speaker.h"
#include "input/BrailleTyping.h"
#include "input/CharacterList.h"
#include "input/ChordKeyboard.h"
#include "input/KeyEcho.h"
#include "input/MarkCommands.h"
#include "input/PaneText.h"
#include "input/SixDotTyping.h"
#include "input/UnicodeTyping.h"
#include "tables/CharTables.h"

#include <QTextCursor>
#include <QTimer>

#include <algorithm>

Typist::Typist(const TypingControls &controls, AppState &state, const CharacterTables &tables,
               DialogService &dialogs, Speaker &speaker, QObject *parent)
    : QObject(parent), TypingControls(controls), st(state), tables_(tables), dialogs_(dialogs), speaker_(speaker),
      echo_(std::make_unique<KeyEcho>(*this)), chords_(std::make_unique<ChordKeyboard>(*this)),
      marks_(std::make_unique<MarkCommands>(*this)), characterList_(std::make_unique<CharacterList>(*this)),
      betaCodeKeys_(std::make_unique<BetaCodeKeys>(*this)), latinKeys_(std::make_unique<LatinKeys>(*this)),
      greekChords_(std::make_unique<GreekChords>(*this)), latinChords_(std::make_unique<LatinChords>(*this)),
      sixDotKeys_(std::make_unique<SixDotKeys>(*this)), sixDotChords_(std::make_unique<SixDotChords>(*this))
{
    brailleWord_ = std::make_unique<BrailleWord>(*this);
    unicodeBrailleKeys_ = std::make_unique<UnicodeBrailleKeys>(*this, *brailleWord_);
    unicodeEightDotChords_ = std::make_unique<UnicodeEightDotChords>(*this, *brailleWord_);
    sixDotBrailleKeys_ = std::make_unique<SixDotBrailleKeys>(*this, *sixDotKeys_);
    sixDotEightDotChords_ = std::make_unique<SixDotEightDotChords>(*this);
    chordTimer = chords_->timer();
    insertionFormat.setFontFamilies({unicodePane->font().family()});
    insertionFormat.setFontPointSize(unicodePane->font().pointSize());
}

Typist::~Typist() = default;

void Typist::speak(const QString &text) { speaker_.speak(text); }

void Typist::speakKeyName(QChar key) { echo_->speakKeyName(key); }

void Typist::setCurrentName(const std::optional<std::u16string> &name)
{
    if (name)
        typingState.currentCharName = Q(*name);
}

// ======================================================================== insertion

void Typist::insertIntoUnicodePane(const QString &text)
{
    if (text.isEmpty())
        return;
    const int c = CaretOf(unicodePane);
    if (!unicodePane->isReadOnly()) {
        QTextCursor cursor = unicodePane->textCursor();
        cursor.insertText(text, insertionFormat);
    }
    setCaret(unicodePane, c + 1);
    const QString name = PunctuationName(text.at(0));
    if (!name.isEmpty())
        speak(name);
    else if (st.language != 0)
        speak(typingState.currentCharName);
    else
        speak(text);
    typingState.currentCharName.clear();
    typingState.lastInsertKey = QStringLiteral(" ");
    typingState.chordChar = QStringLiteral(" ");
    if (typingState.insertCharMode) {
        typingState.insertCharMode = false;
        marksMenu->setText(QStringLiteral("Accenti e diacritici"));
    }
}

void Typist::insertIntoSixDotPane(const QString &text)
{
    if (text.isEmpty())
        return;
    const int c = CaretOf(sixDotPane);
    if (!sixDotPane->isReadOnly()) {
        QTextCursor cursor = sixDotPane->textCursor();
        cursor.insertText(text);
    }
    setCaret(sixDotPane, c + 1);
    const QString name = PunctuationName(text.at(0));
    if (!name.isEmpty()) {
        typingState.currentCharName = name;
        speak(name);
    } else {
        speak(text.left(1));
    }
}

void Typist::lookupBetaCode(const QString &key)
{
    typingState.composeKey = key;
    const UnicodeResult found = UnicodeByBetaCode(tables_.greek, U16(key));
    typingState.composedChars = Q(found.composedChars);
    setCurrentName(found.name);
}

void Typist::replaceCharBeforeCaret()
{
    if (typingState.composedChars.isEmpty()) {
        dialogs().beep();
        return;
    }
    QTextCursor cursor = unicodePane->textCursor();
    const int caret = cursor.selectionStart();
    // One edit for the pane: the deletion and the insertion are laid out,
    // aligned and undone together.
    cursor.beginEditBlock();
    cursor.setPosition(std::max(caret - 1, 0));
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    // A read-only pane (the Unicode pane while the 6-dot pane is active,
    // reached by Ctrl+Del there) takes no new letter, so it keeps the old one.
    if (!unicodePane->isReadOnly())
        cursor.removeSelectedText();
    unicodePane->setTextCursor(cursor);
    insertIntoUnicodePane(typingState.composedChars);
    cursor.endEditBlock();
}

// ======================================================================== keys

// The input method of a pane, from its language and the keyboard: one row
// per pane and language, one column per keyboard mode (KeyboardMode).
TypingMode &Typist::modeFor(Pane pane)
{
    using Mode = std::unique_ptr<TypingMode> Typist::*;
    static constexpr Mode kModes[3][4] = {
        // ordinary keyboard    6-dot chords            8-dot chords                      braille display
        {&Typist::sixDotKeys_, &Typist::sixDotChords_, &Typist::sixDotEightDotChords_, &Typist::sixDotBrailleKeys_},
        {&Typist::latinKeys_, &Typist::latinChords_, &Typist::latinChords_, &Typist::latinKeys_},  // Unicode, Italian
        {&Typist::betaCodeKeys_, &Typist::greekChords_, &Typist::unicodeEightDotChords_, &Typist::unicodeBrailleKeys_},
    };
    const int row = pane == SixDotPaneKeys ? 0 : (st.language == 0 ? 1 : 2);
    const int column = std::clamp(typingState.keyboardMode, 0, 3);
    return *(this->*kModes[row][column]);
}

bool Typist::chordKeyboardOn() const
{
    return typingState.keyboardMode == kSixDotChordKeyboard || typingState.keyboardMode == kEightDotChordKeyboard;
}

void Typist::previewKey(QChar &key)
{
    // "^" toggles the character-insertion mode of the diacritic commands
    // (from a braille display it is the sampi of the 6-dot text).
    if (key == u'^' && st.language == 1 && typingState.keyboardMode != kBrailleDisplayKeyboard) {
        typingState.insertCharMode = !typingState.insertCharMode;
        marksMenu->setText(typingState.insertCharMode ? QStringLiteral("Inserisci caratteri")
                                                       : QStringLiteral("Accenti e diacritici"));
        key = QChar();
        return;
    }
    // Chord keyboard: collect the chord keys; the key goes on in every case.
    if (chordKeyboardOn() && !key.isNull())
        chords_->collect(key);
}

void Typist::chordTimeout() { chords_->decode(); }

void Typist::unicodeKeyDown(int &key, Qt::KeyboardModifiers) { echo_->unicodeDeletion(key); }

void Typist::unicodeKeyPress(QChar &key)
{
    AddToKeyTrace(typingState.keyTrace, u'R');
    if (modeFor(UnicodePaneKeys).keyPress(key))
        key = QChar();
}

void Typist::unicodeKeyUp(int &key, Qt::KeyboardModifiers) { echo_->unicodeArrow(key); }

void Typist::sixDotKeyDown(int &key, Qt::KeyboardModifiers)
{
    // In chord mode the 6-dot pane's typing handler swallows every typed
    // character, Enter included; the pane would break the line before that
    // handler sees Enter, so Enter is stopped here, before the pane acts.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && typingState.keyboardMode == kSixDotChordKeyboard
        && !sixDotPane->isReadOnly()) {
        key = 0;
        return;
    }
    echo_->sixDotDeletion(key);
}

void Typist::sixDotKeyPress(QChar &key)
{
    if (!key.isNull() && key.unicode() == kBackspace)
        return;
    if (sixDotPane->isReadOnly())
        return;
    if (modeFor(SixDotPaneKeys).keyPress(key))
        key = QChar();
}

void Typist::sixDotKeyUp(int &key, Qt::KeyboardModifiers modifiers)
{
    echo_->sixDotArrow(key, modifiers & Qt::ShiftModifier);
}

// ======================================================================== keyboard menu

namespace {

struct KeyboardModeRow {
    const char16_t *caption;   // of the "Tastiera" menu
    const char16_t *announced;
};
constexpr KeyboardModeRow kKeyboardModes[] = {
    {u"Tastiera", u"&Attivata tastiera"},
    {u"Dattilobraille 6 p.", u"&Attivata dattilobraille 6 punti"},
    {u"Dattilobraille 8 p.", u"&Attivata dattilobraille 8 punti"},
    {u"Barra braille", u"&Attivata tastiera della barra braille"},
};

}  // namespace

// The commands of "Tastiera": nothing when the mode is already set; otherwise
// the caption of "Tastiera" shows the mode, the item of the mode set is
// disabled and the others enabled (the 8-dot item only in Greek, as the
// language commands leave it).
void Typist::setKeyboardMode(KeyboardMode mode)
{
    if (typingState.keyboardMode == mode)
        return;
    typingState.keyboardMode = mode;
    const KeyboardModeRow &row = kKeyboardModes[mode];
    keyboardMenu->setText(QString::fromUtf16(row.caption));
    qwertyAction->setEnabled(mode != kOrdinaryKeyboard);
    sixDotChordsAction->setEnabled(mode != kSixDotChordKeyboard);
    eightDotChordsAction->setEnabled(mode != kEightDotChordKeyboard && st.language == 1);
    if (brailleDisplayAction)
        brailleDisplayAction->setEnabled(mode != kBrailleDisplayKeyboard);
    speak(QString::fromUtf16(row.announced));
}

void Typist::useSixDotChords() { setKeyboardMode(kSixDotChordKeyboard); }

void Typist::useEightDotChords() { setKeyboardMode(kEightDotChordKeyboard); }

void Typist::useQwerty() { setKeyboardMode(kOrdinaryKeyboard); }

void Typist::useBrailleDisplay() { setKeyboardMode(kBrailleDisplayKeyboard); }

// ======================================================================== diacritic commands

void Typist::updateMarksMenu() { marks_->updateMenu(); }
void Typist::applyRoughBreathing() { marks_->apply(kRoughBreathing); }
void Typist::applySmoothBreathing() { marks_->apply(kSmoothBreathing); }
void Typist::applyAcute() { marks_->apply(kAcute); }
void Typist::applyCircumflex() { marks_->apply(kCircumflex); }
void Typist::applyGrave() { marks_->apply(kGrave); }
void Typist::applyIotaSubscript() { marks_->apply(kIotaSubscriptBar); }
void Typist::applyIotaSubscriptStar() { marks_->apply(kIotaSubscriptStar); }
void Typist::applyDiaeresis() { marks_->apply(kDiaeresis); }
void Typist::markLongVowel() { marks_->markLength(kLongVowelCode, false); }
void Typist::markShortVowel() { marks_->markLength(kShortVowelCode, true); }
void Typist::removeMarks() { marks_->removeMarks(); }

// ======================================================================== character list

void Typist::showAllCharacters() { characterList_->showAll(); }
void Typist::showMarksOnly() { characterList_->showMarksOnly(); }
void Typist::characterListKeyPress(QChar &key) { characterList_->keyPress(key); }
void Typist::insertListedCharacter() { characterList_->insertSelected(); }
void Typist::speakListedCharacter() { characterList_->speakSelected(); }
