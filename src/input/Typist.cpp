// Typist: pane key handlers, chord keyboard, the "^" key, diacritic commands,
// the character list and the insertion of composed characters.
//
// The rules that are operations on texts and tables live in
// convert/Compose.h (diacritic composition) and input/KeyRules.h (chords,
// 6-dot codes); the handlers here read the panes, call those rules and act.

#include "input/Typist.h"

#include "editor/AppState.h"
#include "editor/DialogService.h"
#include "editor/MenuCommand.h"
#include "editor/Panes.h"
#include "editor/RemovedText.h"
#include "editor/Speaker.h"
#include "tables/CharTables.h"

#include <QApplication>
#include <QListWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "editor/Punctuation.h"
#include "convert/Compose.h"
#include "input/KeyRules.h"

namespace {

// ---------------------------------------------------------------- small helpers

std::u16string_view U16(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString Q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr char16_t kBackspace = 8;
constexpr char16_t kEnter = 13;
constexpr char16_t kEscape = 27;
constexpr char16_t kSmallSigma = u'\u03C3';
constexpr char16_t kFinalSigma = u'\u03C2';
const QString kLineBreakDeleted = QStringLiteral("cancellato a capo");
const QString kDeleted = QStringLiteral("cancellato ");

bool IsLineBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n' || c == u'\r';
}

// Positions in a pane count a line break as one character, as the pane's
// document does; a line break reads as LF.
std::optional<QChar> CharAt(const QTextDocument *doc, int pos)
{
    if (pos < 0 || pos >= doc->characterCount() - 1)
        return std::nullopt;
    const QChar c = doc->characterAt(pos);
    if (IsLineBreak(c))
        return QChar(u'\n');
    return c;
}

int DocLength(const QTextDocument *doc) { return doc->characterCount() - 1; }

template <class Pane>
int CaretOf(const Pane *pane)
{
    return pane->textCursor().selectionStart();
}

// Whether `pos` lies in a Latin passage of the 6-dot pane's text (scanned
// as the pane's text with CR LF line breaks). A marker pair never spans a
// line break, and the scan's skip of three characters after a backslash ends
// at the latest on the first character of the next line, so each line flips
// the state on its own: the scan is the parity of the lines before the caret
// plus the part of the caret's line before it. Each line keeps its parity in
// its user state (its user data belongs to the pane's row cache), 0 or 1,
// and every change of a line sets it back to -1, so a keystroke rescans only
// the lines that changed.
void TrackLatinParity(QTextDocument *doc)
{
    static const char *const kTracked = "punctillaLatinParityTracked";
    if (doc->property(kTracked).toBool())
        return;
    doc->setProperty(kTracked, true);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        b.setUserState(-1);
    QObject::connect(doc, &QTextDocument::contentsChange, doc, [doc](int position, int, int added) {
        const QTextBlock end = doc->findBlock(position + added);
        for (QTextBlock b = doc->findBlock(position); b.isValid(); b = b.next()) {
            b.setUserState(-1);
            if (b == end)
                break;
        }
    });
}

bool BlockFlips(const QTextBlock &block)
{
    const int state = block.userState();
    if (state == 0 || state == 1)
        return state == 1;
    const bool flips = InLatinPassage(U16(block.text()));
    QTextBlock(block).setUserState(flips ? 1 : 0);
    return flips;
}

bool LatinPassageAt(QTextDocument *doc, int pos)
{
    TrackLatinParity(doc);
    const QTextBlock caretBlock = doc->findBlock(pos);
    bool open = false;
    for (QTextBlock block = doc->begin(); block.isValid() && block != caretBlock; block = block.next())
        open ^= BlockFlips(block);
    if (caretBlock.isValid()) {
        const QString before = caretBlock.text().left(pos - caretBlock.position());
        open ^= InLatinPassage(U16(before));
    }
    return open;
}

// Up to `count` characters from `pos` on, with CR LF line breaks.
QString TextFrom(const QTextDocument *doc, int pos, int count)
{
    QString text;
    const int length = DocLength(doc);
    for (int p = pos; p < length && text.size() < count; ++p) {
        const QChar c = doc->characterAt(p);
        if (IsLineBreak(c))
            text += QStringLiteral("\r\n");
        else
            text += c;
    }
    return text.left(count);
}

// Key trace: only whether it holds a "T" is ever read, so each mark is kept
// once and the trace stays two characters long however long the session.
void Trace(QString &keyTrace, QChar mark)
{
    if (!keyTrace.contains(mark))
        keyTrace += mark;
}

}  // namespace

// ======================================================================== steps
// (the steps the handlers share, over the typist's panes and state)

namespace {

struct TypingSteps {
    Typist &f;
    AppState &st;

    explicit TypingSteps(Typist &typist) : f(typist), st(typist.state()) {}

    const GreekCharTable &greek() const { return f.tables().greek; }

    void setName(const std::optional<std::u16string> &name)
    {
        if (name)
            f.typingState.currentCharName = Q(*name);
    }

    bool unicodePaneFocusedAndEmpty() const
    {
        return f.unicodePane->hasFocus() && f.unicodePane->document()->isEmpty();
    }

    // ReadCharBeforeCaret: the key of the character before the Unicode
    // pane's caret as composition sees it.
    std::u16string ReadCharBeforeCaret()
    {
        const QTextDocument *doc = f.unicodePane->document();
        const int caret = CaretOf(f.unicodePane);
        const std::optional<QChar> c = CharAt(doc, caret - 1);
        f.typingState.charBeforeCaret = c ? QString(*c) : QString();
        const CaretCode code = CaretBetaCode(greek(), c ? std::optional<char16_t>(c->unicode()) : std::nullopt);
        setName(code.name);
        return code.betaCode;
    }

    // The letter before the caret is word-initial: it is the first character
    // of the text, or the character before it is a space.
    bool LetterIsWordInitial()
    {
        const int caret = CaretOf(f.unicodePane);
        const std::optional<QChar> before = CharAt(f.unicodePane->document(), caret - 2);
        return IsWordInitial(before ? std::optional<char16_t>(before->unicode()) : std::nullopt);
    }

    void Lookup(const QString &key)
    {
        f.typingState.composeKey = key;
        const UnicodeResult found = UnicodeByBetaCode(greek(), U16(key));
        f.typingState.composedChars = Q(found.composedChars);
        setName(found.name);
    }

    void MarkCommand(MarkCommandId command)
    {
        const MarkCommandDef &def = kMarkCommands[command];
        if (unicodePaneFocusedAndEmpty() && st.language == 1)
            return;
        if (f.sixDotPane->hasFocus()) {
            f.insertIntoSixDotPane(QString(QChar(def.sign)));
            return;
        }
        if (f.typingState.insertCharMode || st.language == 0) {
            f.insertIntoUnicodePane(QString(QChar(def.sign)));
            f.typingState.insertCharMode = false;
            return;
        }
        const std::u16string caretCode = ReadCharBeforeCaret();
        if (caretCode == u" ")
            return;
        const MarkKey key = MarkComposeKey(caretCode, def.mark, def.slot);
        if (command == kDiaeresis && LetterIsWordInitial()) {
            f.dialogs().message(f.window, QStringLiteral("Dieresi non ammessa\nsulla lettera iniziale della parola"));
            return;
        }
        Lookup(Q(key.composeKey));
        f.replaceCharBeforeCaret();
    }

    void LengthCommand(std::u16string_view code, bool shortVowel)
    {
        if (unicodePaneFocusedAndEmpty() && st.language == 1)
            return;
        const std::u16string caretCode = ReadCharBeforeCaret();
        if (shortVowel && caretCode == u" ")
            return;
        Lookup(Q(LengthComposeKey(caretCode, code)));
        f.replaceCharBeforeCaret();
    }

    // The echo of a character of the Unicode pane.
    QString UnicodeEcho(QChar c)
    {
        const QString punctuation = PunctuationName(c);
        if (!punctuation.isEmpty()) {
            f.typingState.currentCharName = punctuation;
            return punctuation;
        }
        if (st.language == 0)
            return QString(c);
        const char16_t ch = c.unicode();
        const BetaCodeResult found = BetaCodeByUnicode(greek(), std::u16string_view(&ch, 1));
        setName(found.name);
        if (!TrimView(found.betaCode).empty())
            return f.typingState.currentCharName;
        return QString(c);
    }

    // A σ before the caret (or before the line break just before it) becomes ς.
    void FinalSigma()
    {
        const QTextDocument *doc = f.unicodePane->document();
        const int caret = CaretOf(f.unicodePane);
        int pos = caret - 1;
        std::optional<QChar> c = CharAt(doc, pos);
        if (c && *c == u'\n') {
            --pos;
            c = CharAt(doc, pos);
        }
        f.typingState.lastChar = c ? QString(*c) : QString();
        if (!c || c->unicode() != kSmallSigma)
            return;
        f.typingState.composedChars = QString(QChar(kFinalSigma));
        // The replacement is silent: the name left by an earlier echo (an
        // arrow, a deletion) belongs to another character.
        f.typingState.currentCharName.clear();
        QTextCursor cursor = f.unicodePane->textCursor();
        cursor.setPosition(pos + 1);
        f.unicodePane->setTextCursor(cursor);
        f.replaceCharBeforeCaret();
        cursor = f.unicodePane->textCursor();
        cursor.setPosition(std::min(caret, DocLength(f.unicodePane->document())));
        f.unicodePane->setTextCursor(cursor);
    }

    // Echo of a character of the 6-dot pane: its punctuation name (kept in
    // currentCharName) or the character itself.
    QString PunctuationOrSelf(QChar c)
    {
        const QString punctuation = PunctuationName(c);
        if (!punctuation.isEmpty()) {
            f.typingState.currentCharName = punctuation;
            return punctuation;
        }
        return QString(c);
    }

    // Echo of a character of the 6-dot pane in Greek: the name of the Greek
    // character whose whole code it is, else its punctuation name, else the
    // character itself; the name is kept in currentCharName.
    QString SixDotCodeEcho(QChar c)
    {
        f.typingState.currentCharName.clear();
        if (const auto name = OneCharCodeName(greek(), c.unicode())) {
            f.typingState.currentCharName = Q(*name);
            return f.typingState.currentCharName;
        }
        return PunctuationOrSelf(c);
    }

    bool InLatinPassageAt(int pos) { return LatinPassageAt(f.sixDotPane->document(), pos); }

    // What the pane's own Backspace or Delete is about to remove, told to the
    // screen reader layer so that it hears the text, not blanks.
    template <class Pane>
    void ExpectDeletion(Pane *pane, int key)
    {
        QTextCursor c = pane->textCursor();
        if (!c.hasSelection()) {
            // Backspace takes one code unit (a whole surrogate pair), Delete a
            // whole character, as the pane itself does.
            if (key == Qt::Key_Backspace) {
                const int pos = c.position();
                const QChar before = pos > 0 ? pane->document()->characterAt(pos - 1) : QChar();
                const bool pair = pos > 1 && before.isLowSurrogate()
                    && pane->document()->characterAt(pos - 2).isHighSurrogate();
                c.setPosition(std::max(pos - (pair ? 2 : 1), 0), QTextCursor::KeepAnchor);
            } else
                c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        }
        ExpectRemovedText(pane->document(), c.selectionStart(), c.selectedText());
    }

    // Steps shared by the deletion echo of both panes: the character that
    // Backspace (before the caret) or Delete (after it) is about to remove,
    // kept in lastChar. A line break is announced here. nullopt when there is
    // nothing more to say: another key, a read-only or empty pane, no such
    // character, or the line break.
    template <class Pane>
    std::optional<QChar> CharToDelete(Pane *pane, int key)
    {
        if (key != Qt::Key_Backspace && key != Qt::Key_Delete)
            return std::nullopt;
        const QTextDocument *doc = pane->document();
        if (pane->isReadOnly() || doc->isEmpty())
            return std::nullopt;
        const int caret = CaretOf(pane);
        const std::optional<QChar> c = CharAt(doc, key == Qt::Key_Backspace ? caret - 1 : caret);
        ExpectDeletion(pane, key);
        f.typingState.lastChar = c ? QString(*c) : QString();
        if (c && *c == u'\n') {
            f.speak(kLineBreakDeleted);
            return std::nullopt;
        }
        return c;
    }

    // Steps shared by the arrow echo of both panes: the character the caret
    // now stands on, kept in lastChar; nullopt for another key, an empty
    // pane, the end of the text or a line break (nothing is said).
    template <class Pane>
    std::optional<QChar> CharReachedByArrow(Pane *pane, int key)
    {
        if (key != Qt::Key_Left && key != Qt::Key_Up && key != Qt::Key_Right && key != Qt::Key_Down)
            return std::nullopt;
        const QTextDocument *doc = pane->document();
        if (doc->isEmpty())
            return std::nullopt;
        const std::optional<QChar> c = CharAt(doc, pane->textCursor().position());
        f.typingState.lastChar = c ? QString(*c) : QString();
        if (!c || *c == u'\n')
            return std::nullopt;
        return c;
    }

    // "Imposta Dattilobraille 6p" (1) and "Imposta Qwerty" (0): nothing when
    // the mode is already set; otherwise the caption of "Tastiera" shows the
    // mode, the item of the mode set is disabled and the others enabled.
    void SetKeyboardMode(int mode)
    {
        if (f.typingState.keyboardMode == mode)
            return;
        f.typingState.keyboardMode = mode;
        const bool chord = mode == 1;
        f.keyboardMenu->setText(chord ? QStringLiteral("Dattilobraille 6 p.") : QStringLiteral("Tastiera"));
        f.sixDotChordsAction->setEnabled(!chord);
        f.qwertyAction->setEnabled(chord);
        f.eightDotChordsAction->setEnabled(true);
        f.speak(chord ? QStringLiteral("&Attivata dattilobraille 6 punti") : QStringLiteral("&Attivata tastiera"));
    }

    // ------------------------------------------------------------ character list
    void FillList(bool accentsOnly)
    {
        f.characterList->clear();
        f.characterDetails->clear();
        const GreekCharTable &table = greek();
        const int last = std::min<int>(table.lastGreekRow, static_cast<int>(table.rows.size()) - 1);
        QStringList names, details;
        for (int r = 0; r <= last; ++r) {
            const GreekCharRow &row = table.rows[r];
            bool take;
            if (accentsOnly) {
                const char16_t first = row.betaCode.empty() ? 0 : row.betaCode.front();
                const bool letter = (first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z') || first == u'-';
                take = !row.betaCode.empty() && !letter;
            } else {
                take = row.betaCode.size() >= 2;
            }
            if (!take)
                continue;
            names << Q(row.name);
            details << Q(row.betaCode) + u'#' + Q(row.extra1) + u'#' + Q(row.extra2) + u'#' + Q(row.extra3)
                           + u'#' + Q(row.chordCodeText);
        }
        f.characterList->addItems(names);
        f.characterDetails->addItems(details);
    }

    void OpenList(bool accentsOnly)
    {
        FillList(accentsOnly);
        f.characterList->show();
        f.characterList->raise();
        // Focus first, then the row: the item's focus event comes last, so a
        // screen reader announces the selected name, not just the list.
        f.characterList->setFocus();
        if (f.characterList->count() > 0)
            f.characterList->setCurrentRow(0);
        f.showAllCharactersAction->setText(QStringLiteral("Chiudi"));
    }

    bool CloseListIfShown()
    {
        if (f.characterList->isHidden())
            return false;
        f.characterList->hide();
        f.showAllCharactersAction->setText(QStringLiteral("Mostra"));
        return true;
    }

    void RestoreListCaptions()
    {
        f.showAllCharactersAction->setText(QStringLiteral("Mostra"));
        f.showMarksOnlyAction->setText(QStringLiteral("Solo accenti e diacritici"));
    }

    // Inserts the selected entry's character into the Unicode pane; false
    // when nothing is selected.
    bool InsertSelectedEntry()
    {
        const int row = f.characterList->currentRow();
        if (row < 0 || row >= f.characterDetails->count())
            return false;
        const QString detail = f.characterDetails->item(row)->text();
        f.typingState.lastInsertKey = detail.left(detail.indexOf(u'#') < 0 ? detail.size() : detail.indexOf(u'#'));
        Lookup(f.typingState.lastInsertKey);
        f.insertIntoUnicodePane(f.typingState.composedChars);
        return true;
    }

    void SpeakSelectedEntry()
    {
        QListWidgetItem *item = f.characterList->currentItem();
        if (item)
            f.speak(item->text());
    }
};

}  // namespace

// ======================================================================== the typist

Typist::Typist(const TypingControls &controls, AppState &state, const CharacterTables &tables,
               DialogService &dialogs, Speaker &speaker, QObject *parent)
    : QObject(parent), TypingControls(controls), st(state), tables_(tables), dialogs_(dialogs), speaker_(speaker)
{
    chordTimer = new QTimer(this);
    chordTimer->setObjectName(QStringLiteral("chordTimer"));
    chordTimer->setSingleShot(true);
    chordTimer->setInterval(150);
    connect(chordTimer, &QTimer::timeout, this, &Typist::chordTimeout);
    insertionFormat.setFontFamilies({unicodePane->font().family()});
    insertionFormat.setFontPointSize(unicodePane->font().pointSize());
}

void Typist::speak(const QString &text) { speaker_.speak(text); }

void Typist::speakKeyName(QChar key)
{
    const char16_t c = key.unicode();
    if (key.isNull() || c == kBackspace || c == kEscape)
        return;
    if (c == kEnter)
        speak(QStringLiteral("a capo"));
    else if (!PunctuationName(key).isEmpty())
        speak(PunctuationName(key));
    else
        speak(QString(key));
}

// Position where an insertion starts: the start of the selection, if any.
template <class Pane>
static int insertionPoint(Pane *pane)
{
    return pane->textCursor().selectionStart();
}

void Typist::insertIntoUnicodePane(const QString &text)
{
    if (text.isEmpty())
        return;
    const int c = insertionPoint(unicodePane);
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
    const int c = insertionPoint(sixDotPane);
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

// ======================================================================== key preview

void Typist::previewKey(QChar &key)
{
    // "^" toggles the character-insertion mode of the diacritic commands.
    if (key == u'^' && st.language == 1) {
        typingState.insertCharMode = !typingState.insertCharMode;
        marksMenu->setText(typingState.insertCharMode ? QStringLiteral("Inserisci caratteri")
                                                       : QStringLiteral("Accenti e diacritici"));
        key = QChar();
        return;
    }
    // Chord keyboard: collect the chord keys; the key goes on in every case.
    if (typingState.keyboardMode != 1 || key.isNull())
        return;
    const char16_t c = key.unicode();
    if (IsChordKey(c)) {
        typingState.chordKeys += key;
        if (!chordTimer->isActive())
            chordTimer->start();
    } else if (c != kBackspace && c != kEnter && c != kEscape && c != u' ') {
        dialogs().beep();
    }
}

// ======================================================================== chord keyboard

// A chord's character goes in only when the chord timer hands it over (key
// 0). Chord keys typed into a pane are swallowed and insert nothing: the
// character of an earlier chord, still in chordChar after a capital sign or
// after a switch of panes, must not come back with the next chord key.
void Typist::chordTimeout()
{
    Trace(typingState.keyTrace, u'T');
    const ChordResult chord = DecodeChord(tables().braille6, U16(typingState.chordKeys), typingState.capitalNext);
    if (chord.capitalSign) {
        typingState.capitalNext = true;
        chordTimer->stop();
        typingState.chordKeys.clear();
        return;
    }
    typingState.capitalNext = chord.capitalNext;
    typingState.chordChar = Q(chord.chordChar);
    QChar none;
    if (st.activeWindow == 1)
        unicodeKeyPress(none);
    else
        sixDotKeyPress(none);
    typingState.chordKeys.clear();
    chordTimer->stop();
}

void Typist::useSixDotChords() { TypingSteps(*this).SetKeyboardMode(1); }

void Typist::useEightDotChords()
{
    speak(QStringLiteral("&funzione non ancora attivata"));
}

void Typist::useQwerty() { TypingSteps(*this).SetKeyboardMode(0); }

// ======================================================================== Unicode pane

void Typist::unicodeKeyDown(int &key, Qt::KeyboardModifiers)
{
    TypingSteps t(*this);
    if (const std::optional<QChar> c = t.CharToDelete(unicodePane, key))
        speak(kDeleted + t.UnicodeEcho(*c));
}

void Typist::unicodeKeyPress(QChar &key)
{
    TypingSteps t(*this);
    Trace(typingState.keyTrace, u'R');
    const char16_t c = key.unicode();
    const bool chordKeyboard = typingState.keyboardMode == 1;

    if (st.language == 0 && !chordKeyboard) {
        if (key.isNull())
            return;  // a chord handed over after leaving chord mode: nothing typed
        if (c == kEnter) {
            speak(QStringLiteral("a capo"));
            chordTimer->stop();
        } else if (!PunctuationName(key).isEmpty()) {
            speak(PunctuationName(key));
        } else if (c != kBackspace) {
            speak(QString(key));
        }
        return;
    }

    if (st.language == 0 && chordKeyboard) {
        if (c == kBackspace || c == kEnter || c == kEscape || c == u' ') {
            chordTimer->stop();
            return;
        }
        const bool handOver = key.isNull();
        key = QChar();
        if (handOver && typingState.keyTrace.contains(u'T')) {
            if (!typingState.chordChar.isEmpty()) {
                typingState.lastInsertKey = typingState.chordChar;
                insertIntoUnicodePane(typingState.chordChar);
            }
            typingState.chordChar.clear();
        }
        return;
    }

    if (chordKeyboard) {  // Greek
        if (c == kBackspace || c == kEnter || c == kEscape || c == u' ' || c == u',' || c == u'.') {
            chordTimer->stop();
            typingState.chordChar.clear();
            typingState.chordKeys.clear();
            typingState.keyTrace.clear();
            t.FinalSigma();
            return;
        }
        const bool handOver = key.isNull();
        key = QChar();
        if (handOver && typingState.keyTrace.contains(u'T') && !typingState.chordChar.isEmpty()) {
            t.Lookup(typingState.chordChar);
            typingState.lastInsertKey = typingState.chordChar;
            if (!typingState.composedChars.isEmpty())
                insertIntoUnicodePane(typingState.composedChars);
        }
        return;
    }

    // Greek, ordinary keyboard.
    if (key.isNull())
        return;  // a chord handed over after leaving chord mode: nothing typed
    if ((c == kEnter || c == u' ' || c == u',' || c == u'.') && CaretOf(unicodePane) > 0)
        t.FinalSigma();
    if (c == kEnter) {
        speak(QStringLiteral("a capo"));
        return;
    }
    if (c == kBackspace)
        return;
    if (c != u':' && !PunctuationName(key).isEmpty()) {
        speak(PunctuationName(key));
        return;
    }
    t.Lookup(QString(key));
    if (typingState.composedChars.isEmpty()) {
        speak(QString(key));
        return;
    }
    key = QChar();
    insertIntoUnicodePane(typingState.composedChars);
}

void Typist::unicodeKeyUp(int &key, Qt::KeyboardModifiers)
{
    TypingSteps t(*this);
    if (const std::optional<QChar> c = t.CharReachedByArrow(unicodePane, key))
        speak(t.UnicodeEcho(*c));
}

// ======================================================================== 6-dot pane

void Typist::sixDotKeyDown(int &key, Qt::KeyboardModifiers)
{
    // In chord mode the 6-dot pane's typing handler swallows every typed
    // character, Enter included; the pane would break the line before that
    // handler sees Enter, so Enter is stopped here, before the pane acts.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && typingState.keyboardMode == 1 && !sixDotPane->isReadOnly()) {
        key = 0;
        return;
    }
    TypingSteps t(*this);
    const std::optional<QChar> c = t.CharToDelete(sixDotPane, key);
    if (!c)
        return;
    if (st.language == 0) {
        speak(kDeleted + t.PunctuationOrSelf(*c));
        return;
    }
    if (*c == u'h') {
        speak(QStringLiteral("cancellato spirito aspro"));
        return;
    }
    speak(kDeleted + t.SixDotCodeEcho(*c));
}

void Typist::sixDotKeyPress(QChar &key)
{
    const char16_t c = key.unicode();
    if (!key.isNull() && c == kBackspace)
        return;
    if (sixDotPane->isReadOnly())
        return;
    TypingSteps t(*this);
    if (typingState.keyboardMode == 1) {
        const bool handOver = key.isNull();
        key = QChar();
        if (handOver && typingState.keyTrace.contains(u'T') && !typingState.chordChar.isEmpty()) {
            insertIntoSixDotPane(typingState.chordChar);
            typingState.keyTrace.clear();
        }
        return;
    }
    if (key.isNull())
        return;  // a chord handed over after leaving chord mode: nothing typed
    // Ordinary keyboard: the pane inserts the character; this is its echo.
    if (st.language == 0 || t.InLatinPassageAt(CaretOf(sixDotPane))) {
        speak(t.PunctuationOrSelf(key));
        return;
    }
    if (c == u' ') {
        speak(QStringLiteral("spazio"));
        return;
    }
    if (c == kEnter) {
        speak(QStringLiteral("a capo"));
        return;
    }
    speak(t.SixDotCodeEcho(key));
}

void Typist::sixDotKeyUp(int &key, Qt::KeyboardModifiers shift)
{
    TypingSteps t(*this);
    const std::optional<QChar> c = t.CharReachedByArrow(sixDotPane, key);
    if (!c)
        return;
    QTextDocument *doc = sixDotPane->document();
    const int caret = sixDotPane->textCursor().position();
    if (t.InLatinPassageAt(caret)) {
        speak(t.PunctuationOrSelf(*c));
        return;
    }
    if (*c == u' ') {
        speak(QStringLiteral("spazio"));
        return;
    }
    const QString ahead = TextFrom(doc, caret, 4);
    const CaretCodeMatch code = CodeAtCaret(tables().greek, U16(ahead));
    if (code.emptyAfterTrim)
        return;
    if (code.length > 0) {
        typingState.currentCharName = Q(code.name);
        speak(typingState.currentCharName);
        if (key == Qt::Key_Right && code.length > 1) {
            // Onto the code's last character, so that the next right arrow
            // reaches the next code.
            QTextCursor cursor = sixDotPane->textCursor();
            cursor.movePosition(QTextCursor::Right,
                                (shift & Qt::ShiftModifier) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor,
                                code.length - 1);
            sixDotPane->setTextCursor(cursor);
        }
        return;
    }
    speak(t.PunctuationOrSelf(*c));
}

// ======================================================================== text fields

namespace {

// What a mark key (the character of a command of "Accenti e diacritici")
// does; nullptr for another key.
const MarkCommandDef *MarkOfKey(char16_t c)
{
    for (const MarkCommandDef &def : kMarkCommands) {
        if (def.sign == c)
            return &def;
    }
    return nullptr;
}

std::optional<char16_t> LastOf(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text.back().unicode();
}

}  // namespace

// The field holds no final sigma of its own until a space or a punctuation
// mark, as the pane does; a search text usually ends on a word's end, so a σ
// at the field's end is shown as ς until a letter follows it.
FieldEdit Typist::fieldKey(QChar key, const QString &beforeCaret, const QString &afterCaret)
{
    const TypingState saved = typingState;
    TypingSteps t(*this);
    FieldEdit edit;
    const char16_t c = key.unicode();
    const std::optional<char16_t> before = LastOf(beforeCaret);
    const bool greek = st.language == 1;

    if (c == kBackspace) {
        if (before && !IsLineBreak(QChar(*before))) {
            const QChar gone(*before);
            if (st.activeWindow == 1)
                edit.echo = kDeleted + t.UnicodeEcho(gone);
            else if (greek && gone == u'h')
                edit.echo = QStringLiteral("cancellato spirito aspro");
            else if (greek && !InLatinPassage(U16(beforeCaret.left(beforeCaret.size() - 1))))
                edit.echo = kDeleted + t.SixDotCodeEcho(gone);
            else
                edit.echo = kDeleted + t.PunctuationOrSelf(gone);
        }
    } else if (c == kEnter || c == kEscape || key.isNull()) {
        // the dialog's own keys
    } else if (st.activeWindow == 2) {
        // The 6-dot pane takes every key as typed; only the echo is its own.
        if (!greek || InLatinPassage(U16(beforeCaret)))
            edit.echo = t.PunctuationOrSelf(key);
        else if (c == u' ')
            edit.echo = QStringLiteral("spazio");
        else
            edit.echo = t.SixDotCodeEcho(key);
    } else if (!greek) {
        const QString punctuation = PunctuationName(key);
        edit.echo = punctuation.isEmpty() ? QString(key) : punctuation;
    } else if (const MarkCommandDef *def = MarkOfKey(c)) {
        // The mark goes onto the letter before the caret, as the command does
        // in the pane; a letter that cannot take it stays as it is.
        edit.taken = true;
        const CaretCode code = CaretBetaCode(tables().greek, before);
        const bool wordInitial =
            IsWordInitial(beforeCaret.size() >= 2 ? std::optional<char16_t>(beforeCaret.at(beforeCaret.size() - 2).unicode())
                                                  : std::nullopt);
        if (code.betaCode != u" " && !(def == &kMarkCommands[kDiaeresis] && wordInitial)) {
            if (code.name)
                typingState.currentCharName = Q(*code.name);
            t.Lookup(Q(MarkComposeKey(code.betaCode, def->mark, def->slot).composeKey));
            edit.removeBefore = 1;
            edit.insert = typingState.composedChars;
            edit.echo = typingState.currentCharName;
        }
        if (edit.insert.isEmpty()) {
            edit.removeBefore = 0;
            dialogs().beep();
        }
    } else if ((c == u' ' || c == u',' || c == u'.') && before == kSmallSigma) {
        edit.taken = true;
        edit.removeBefore = 1;
        edit.insert = QString(QChar(kFinalSigma)) + key;
        edit.echo = PunctuationName(key);
    } else if (c != u':' && !PunctuationName(key).isEmpty()) {
        edit.echo = PunctuationName(key);
    } else {
        t.Lookup(QString(key));
        if (typingState.composedChars.isEmpty()) {
            edit.echo = QString(key);
        } else {
            edit.taken = true;
            edit.insert = typingState.composedChars;
            edit.echo = typingState.currentCharName;
            if (edit.insert == QChar(kSmallSigma) && afterCaret.isEmpty())
                edit.insert = QChar(kFinalSigma);
            if (before == kFinalSigma) {
                edit.removeBefore = 1;
                edit.insert.prepend(QChar(kSmallSigma));
            }
        }
    }
    typingState = saved;
    return edit;
}

// ======================================================================== diacritic commands

void Typist::updateMarksMenu()
{
    if (unicodePane->hasFocus() && unicodePane->document()->isEmpty())
        return;
    MenuCommand *const commands[kComposeCommandCount] = {
        roughBreathingAction, smoothBreathingAction, acuteAction, circumflexAction, graveAction,
        iotaSubscriptAction, iotaSubscriptStarAction, diaeresisAction, longVowelAction, shortVowelAction,
    };
    if (typingState.insertCharMode || st.language == 0 || sixDotPane->hasFocus()) {
        for (MenuCommand *item : commands)
            item->setEnabled(true);
        return;
    }
    TypingSteps t(*this);
    const std::u16string caretCode = t.ReadCharBeforeCaret();
    const bool wordInitial = caretCode != u" " && t.LetterIsWordInitial();
    const MarkMenuState menu = RefreshMarkMenu(tables().greek, caretCode, wordInitial);
    removeMarksAction->setEnabled(menu.eliminaEnabled);
    for (int i = 0; i < kComposeCommandCount; ++i)
        commands[i]->setEnabled(menu.enabled[i]);
}

void Typist::applyRoughBreathing() { TypingSteps(*this).MarkCommand(kRoughBreathing); }
void Typist::applySmoothBreathing() { TypingSteps(*this).MarkCommand(kSmoothBreathing); }
void Typist::applyAcute() { TypingSteps(*this).MarkCommand(kAcute); }
void Typist::applyCircumflex() { TypingSteps(*this).MarkCommand(kCircumflex); }
void Typist::applyGrave() { TypingSteps(*this).MarkCommand(kGrave); }
void Typist::applyIotaSubscript() { TypingSteps(*this).MarkCommand(kIotaSubscriptBar); }
void Typist::applyIotaSubscriptStar() { TypingSteps(*this).MarkCommand(kIotaSubscriptStar); }
void Typist::applyDiaeresis() { TypingSteps(*this).MarkCommand(kDiaeresis); }
void Typist::markLongVowel() { TypingSteps(*this).LengthCommand(kLongVowelCode, false); }
void Typist::markShortVowel() { TypingSteps(*this).LengthCommand(kShortVowelCode, true); }

void Typist::removeMarks()
{
    if (unicodePane->hasFocus() && unicodePane->document()->isEmpty())
        return;
    TypingSteps t(*this);
    const auto key = BareLetterKey(t.ReadCharBeforeCaret());
    if (!key)
        return;
    t.Lookup(Q(*key));
    replaceCharBeforeCaret();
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

// ======================================================================== character list

void Typist::showAllCharacters()
{
    TypingSteps t(*this);
    if (t.CloseListIfShown())
        return;
    t.OpenList(false);
}

void Typist::showMarksOnly()
{
    TypingSteps t(*this);
    if (t.CloseListIfShown())
        return;
    t.OpenList(true);
    showMarksOnlyAction->setText(QString());
}

void Typist::characterListKeyPress(QChar &key)
{
    TypingSteps t(*this);
    const char16_t c = key.unicode();
    if (c == u'V' || c == u'v') {
        t.SpeakSelectedEntry();
        key = QChar();  // the list's own search would move the selection
    } else if (c == kEscape) {
        characterList->hide();
        t.RestoreListCaptions();
        unicodePane->setFocus();
        key = QChar();
    } else if (c == kEnter) {
        t.InsertSelectedEntry();
        // The list stays open with its focus and selection (the alignment of
        // the other pane may have moved the focus to the Unicode pane).
        if (!characterList->isHidden())
            characterList->setFocus();
        key = QChar();
    }
}

void Typist::insertListedCharacter()
{
    TypingSteps t(*this);
    if (characterList->currentRow() < 0)
        return;
    characterList->hide();
    const int caret = CaretOf(unicodePane);
    t.InsertSelectedEntry();
    QTextCursor cursor = unicodePane->textCursor();
    cursor.setPosition(std::min(caret + 1, DocLength(unicodePane->document())));
    unicodePane->setTextCursor(cursor);
    unicodePane->setFocus();
    t.RestoreListCaptions();
    typingState.lastInsertKey = QStringLiteral(" ");
}

void Typist::speakListedCharacter()
{
    TypingSteps(*this).SpeakSelectedEntry();
}
