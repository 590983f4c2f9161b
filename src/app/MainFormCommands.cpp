// Views, fonts and styles, clipboard, language, active window, alignment and
// the two insertion operations of the main window.

#include "app/MainForm.h"

#include "app/Punctuation.h"
#include "app/TextPatch.h"
#include "convert/Convert.h"

#include <QApplication>
#include <QListWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Bounds that setPanePoints applies to every font size change. A pane already at 72 points stays
// at 72 when the size is increased, and one at 6 stays at 6 when it is decreased.
constexpr int kMinFontPoints = 6;
constexpr int kMaxFontPoints = 72;

// Moves the caret without a selection and clamps the position into the document. characterCount
// counts the closing paragraph separator, so for "abc" it is 4 and the last caret position is 3;
// setCaret(pane, 10) then lands on 3. An empty document has a count of 1, giving 0, and std::max
// keeps the upper bound from going negative.
template <class Pane>
void setCaret(Pane *pane, int position)
{
    QTextCursor c = pane->textCursor();
    const int last = pane->document()->characterCount() - 1;
    c.setPosition(std::clamp(position, 0, std::max(last, 0)));
    pane->setTextCursor(c);
}

// When there is a selection this is the moving end of the selection, not its start.
template <class Pane>
int caretOf(Pane *pane)
{
    return pane->textCursor().position();
}

// Position where an insertion starts: the start of the selection, if any.
template <class Pane>
int insertionPoint(Pane *pane)
{
    return pane->textCursor().selectionStart();
}

// Sets the flag for the lifetime of the guard. It restores the previous value rather than false,
// so a nested guard on the same flag leaves it set until the outer guard ends.
class TScopedFlag {
public:
    explicit TScopedFlag(bool &flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~TScopedFlag() { flag_ = old_; }
private:
    bool &flag_;
    bool old_;
};

}  // namespace

// Does nothing until setSpeaker has supplied a speech function.
void TForm1::SpeakText(const QString &text)
{
    if (speaker_)
        speaker_(text);
}

QTextCharFormat TForm1::CurrText() const { return RichEdit1->currentCharFormat(); }

// While formatChanging_ is set, RichEdit1Change returns at once, so a style-only change never
// triggers a conversion into the 6-dot pane. formatEpoch is incremented on each such change.
void TForm1::setCurrText(const QTextCharFormat &format)
{
    TScopedFlag guard(formatChanging_);
    RichEdit1->mergeCurrentCharFormat(format);
    ++RichEdit1->formatEpoch;
    // A selection keeps the new style: the next rebuild must clear it.
    unicodeFormatsClean_ = false;
}

// ---------------------------------------------------------------- layout and views

void TForm1::FormResize()
{
    // Resize events can arrive before buildComponents has created the panes.
    if (!RichEdit1 || !RichEdit2)
        return;
    const QRect outer = frameGeometry();
    const int w = outer.width(), h = outer.height();
    // In single view both panes get the same rectangle and lie on top of each other. Only the
    // active pane is made visible here; the other pane is not hidden. For example, an 800x600
    // frame gives each pane 790x550.
    if (st.viewMode != QLatin1String("2")) {
        (st.activeWindow == 1 ? static_cast<QWidget *>(RichEdit1) : RichEdit2)->setVisible(true);
        RichEdit1->setGeometry(0, 2, std::max(w - 10, 0), std::max(h - 50, 0));
        RichEdit2->setGeometry(0, 2, std::max(w - 10, 0), std::max(h - 50, 0));
    } else {
        // Double view splits the height in two. For example, h = 600 gives paneHeight 270, with
        // the 6-dot pane starting at y = 275.
        const int paneHeight = std::max(h / 2 - 30, 0);
        RichEdit1->setGeometry(0, 2, std::max(w - 10, 0), paneHeight);
        RichEdit2->setGeometry(0, paneHeight + 5, std::max(w - 10, 0), paneHeight);
        RichEdit1->setVisible(true);
        RichEdit2->setVisible(true);
    }
    // The character list sits at the right edge of the Unicode pane, 380 wide and half its height.
    // The list and the about panel are raised so the panes never cover them.
    ListBox1->setGeometry(RichEdit1->width() - 400, RichEdit1->y(), 380, RichEdit1->height() / 2);
    ListBox1->raise();
    Panel1->raise();
    // Every resize turns wrapping back on in both panes and re-checks the menu item. Wrapping
    // switched off with Acapoautomatico1Click therefore does not survive a resize.
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Acapoautomatico1->setChecked(true);
}

// FormResize only shows the active pane, so the other pane is hidden here explicitly.
void TForm1::testosingolo1Click()
{
    st.viewMode = QStringLiteral("1");
    FormResize();
    if (st.activeWindow == 1) {
        RichEdit1->show();
        RichEdit2->hide();
    } else {
        RichEdit2->show();
        RichEdit1->hide();
    }
}

void TForm1::testodoppio1Click()
{
    st.viewMode = QStringLiteral("2");
    FormResize();
    RichEdit1->show();
    RichEdit2->show();
}

// Acts only when the Unicode pane has the focus; otherwise the command does nothing. The mode is
// toggled: wrapping turns on when the pane is currently at NoWrap, and the horizontal scroll bar
// is only needed without wrapping.
void TForm1::Acapoautomatico1Click()
{
    if (QApplication::focusWidget() != RichEdit1)
        return;
    const bool wrap = RichEdit1->lineWrapMode() == QTextEdit::NoWrap;
    RichEdit1->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    RichEdit1->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    Acapoautomatico1->setChecked(wrap);
}

// ---------------------------------------------------------------- fonts and styles

static void setPanePoints(QWidget *pane, int points)
{
    // The size is clamped to 6..72 points before it is applied.
    QFont f = pane->font();
    f.setPointSize(std::clamp(points, kMinFontPoints, kMaxFontPoints));
    pane->setFont(f);
}

// The pane is chosen by the active window. st.fontChanging makes both change handlers skip
// alignment while the font changes. RichEdit3Format follows the Unicode pane's size, so inserted
// text matches what is already there.
void TForm1::Aumentacarattere1Click()
{
    st.fontChanging = true;
    if (st.activeWindow == 1) {
        setPanePoints(RichEdit1, RichEdit1->font().pointSize() + 1);
        RichEdit3Format.setFontPointSize(RichEdit1->font().pointSize());
    } else {
        setPanePoints(RichEdit2, RichEdit2->font().pointSize() + 1);
    }
    st.fontChanging = false;
}

// The pane is chosen by the focused widget, not by the active window. With the focus in the list
// or anywhere else, nothing changes.
void TForm1::Diminuiscicarattere1Click()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus == RichEdit1) {
        setPanePoints(RichEdit1, RichEdit1->font().pointSize() - 1);
        RichEdit3Format.setFontPointSize(RichEdit1->font().pointSize());
    } else if (focus == RichEdit2) {
        setPanePoints(RichEdit2, RichEdit2->font().pointSize() - 1);
    }
}

// Decides by the caption of attiva2, which reads "Testo attivo: Braille 8 punti" or "... 6 punti".
// In the Unicode pane the chosen font is also merged into the current character format, with only
// its specified properties. The pane is marked as no longer holding default formatting, so the
// next rebuild clears the formatting.
void TForm1::Font1Click()
{
    if (attiva2->text().contains(QLatin1String("Braille 8"))) {
        QFont f = RichEdit1->font();
        if (dialogs_.chooseFont(this, f)) {
            TScopedFlag guard(formatChanging_);
            RichEdit1->setFont(f);
            QTextCharFormat format;
            format.setFont(f, QTextCharFormat::FontPropertiesSpecifiedOnly);
            RichEdit1->mergeCurrentCharFormat(format);
            ++RichEdit1->formatEpoch;
            unicodeFormatsClean_ = false;
            RichEdit3Format.setFontPointSize(f.pointSize());
        }
    }
    if (attiva2->text().contains(QLatin1String("Braille 6"))) {
        QFont f = RichEdit2->font();
        if (dialogs_.chooseFont(this, f))
            RichEdit2->setFont(f);
    }
}

// Builds a format carrying only the one property and sets it to the opposite of the current state.
// For example, with a bold selection (weight >= Bold) the change carries Normal weight, and
// setCurrText merges it into the selection.
static void toggleStyle(TForm1 &form, bool (*has)(const QTextCharFormat &), void (*set)(QTextCharFormat &, bool))
{
    QTextCharFormat change;
    set(change, !has(form.CurrText()));
    form.setCurrText(change);
}

void TForm1::Inserisci1Click()
{
    toggleStyle(
        *this, [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; },
        [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
}

void TForm1::Inserisci2Click()
{
    toggleStyle(
        *this, [](const QTextCharFormat &f) { return f.fontItalic(); },
        [](QTextCharFormat &f, bool on) { f.setFontItalic(on); });
}

void TForm1::Inserisci3Click()
{
    toggleStyle(
        *this, [](const QTextCharFormat &f) { return f.fontUnderline(); },
        [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); });
}

// ---------------------------------------------------------------- clipboard and delete

// Runs an edit operation on the active pane (the panes are of two widget kinds).
template <class Operation>
static void onActivePane(const TAppState &st, TUnicodePane *unicode, TSixDotPane *sixDot, Operation op)
{
    // Any active-window value other than 1 addresses the 6-dot pane.
    if (st.activeWindow == 1)
        op(unicode);
    else
        op(sixDot);
}

void TForm1::Taglia1Click()
{
    onActivePane(st, RichEdit1, RichEdit2, [](auto *pane) { pane->cut(); });
}

void TForm1::Copia1Click()
{
    onActivePane(st, RichEdit1, RichEdit2, [](auto *pane) { pane->copy(); });
}

void TForm1::Incolla1Click()
{
    onActivePane(st, RichEdit1, RichEdit2, [](auto *pane) { pane->paste(); });
}

void TForm1::SelezionaClick()
{
    onActivePane(st, RichEdit1, RichEdit2, [](auto *pane) { pane->selectAll(); });
}

// A read-only pane is left unchanged. Without a selection the cursor is extended by one character
// forward, as the Delete key would. At the end of the document no selection arises, so nothing is
// removed.
template <class Pane>
static void deleteAtCaret(Pane *pane)
{
    if (pane->isReadOnly())
        return;
    QTextCursor c = pane->textCursor();
    if (!c.hasSelection())
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    if (c.hasSelection()) {
        c.removeSelectedText();
        pane->setTextCursor(c);
    }
}

// The pane is chosen by focus: a delete with the focus outside both panes does nothing.
void TForm1::Elimina1Click()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus == RichEdit1)
        deleteAtCaret(RichEdit1);
    else if (focus == RichEdit2)
        deleteAtCaret(RichEdit2);
}

void TForm1::Esci1Click() { close(); }

// ---------------------------------------------------------------- language

void TForm1::Greco1Click()
{
    // In the 6-dot pane, leaving an Italian passage inserts the closing marker: a space, two
    // backslashes and a space, which is 4 characters. InsertInSixDotPane leaves the caret at
    // start+1, and +3 moves it to start+4, just after the marker.
    st.language = 1;
    SpeakText(QStringLiteral("&Attivata lingua greca"));
    Italiano1->setEnabled(true);
    Greco1->setEnabled(false);
    Lingua1->setText(QStringLiteral("Lingua: Greco"));
    Showcar->setEnabled(true);
    Dattilobraille2->setEnabled(true);
    Accentiediacritici1->setVisible(true);
    if (st.activeWindow == 2 && st.italianPassageOpen) {
        InsertInSixDotPane(QStringLiteral(" \\\\ "));
        setCaret(RichEdit2, caretOf(RichEdit2) + 3);
        st.italianPassageOpen = false;
    }
}

void TForm1::Italiano1Click()
{
    // In the 6-dot pane an opening marker goes into both panes, and italianPassageOpen is set so
    // Greco1Click adds the closing marker later. The Unicode pane is read-only in this mode, so
    // InsertInUnicodePane does not insert its character; the caret and speech steps still run.
    st.language = 0;
    SpeakText(QStringLiteral("&Attivata lingua italiana"));
    Greco1->setEnabled(true);
    Italiano1->setEnabled(false);
    Lingua1->setText(QStringLiteral("Lingua: Italiano"));
    Showcar->setEnabled(false);
    Dattilobraille2->setEnabled(false);
    Accentiediacritici1->setVisible(false);
    if (st.activeWindow == 2) {
        InsertInSixDotPane(QStringLiteral(" \\\\ "));
        InsertInUnicodePane(QStringLiteral("\u00ae"));
        setCaret(RichEdit2, caretOf(RichEdit2) + 3);
        setCaret(RichEdit1, caretOf(RichEdit1) + 1);
        st.italianPassageOpen = true;
    }
}

void TForm1::controlla1Click()
{
    SpeakText(st.language != 0 ? QStringLiteral("la lingua attiva \u00e8 il greco")
                               : QStringLiteral("la lingua attiva \u00e8 l'italiano"));
}

void TForm1::Modalit1Click()
{
    SpeakText(st.activeWindow == 2 ? QStringLiteral("modalit\u00e0 attiva Braille 6 punti")
                                   : QStringLiteral("modalit\u00e0 attiva Braille 8 punti"));
}

// Both speech commands do nothing until the program has set the callbacks.
void TForm1::Sincronizza1Click()
{
    if (onSincronizza)
        onSincronizza();
}

void TForm1::TSpeach1Click()
{
    if (onTSpeach)
        onTSpeach();
}

// ---------------------------------------------------------------- insertion

void TForm1::InsertInUnicodePane(const QString &text)
{
    // Empty text is ignored, which also keeps text.at(0) valid. Text replaces any selection and
    // starts at its start. The caret is put at start+1, the end of a one-character insertion.
    if (text.isEmpty())
        return;
    const int c = insertionPoint(RichEdit1);
    if (!RichEdit1->isReadOnly()) {
        QTextCursor cursor = RichEdit1->textCursor();
        cursor.insertText(text, RichEdit3Format);
    }
    // Speech order: the punctuation name of the first character; otherwise, for Greek, the name
    // callers left in currentCharName; otherwise the text itself. Afterwards the name,
    // lastInsertKey and chordChar are reset, and any pending insert-character mode ends with its
    // menu caption restored.
    setCaret(RichEdit1, c + 1);
    const QString name = PunctuationName(text.at(0));
    if (!name.isEmpty())
        SpeakText(name);
    else if (st.language != 0)
        SpeakText(st.currentCharName);
    else
        SpeakText(text);
    st.currentCharName.clear();
    st.lastInsertKey = QStringLiteral(" ");
    st.chordChar = QStringLiteral(" ");
    if (st.insertCharMode) {
        st.insertCharMode = false;
        Accentiediacritici1->setText(QStringLiteral("Accenti e diacritici"));
    }
}

// Text is inserted with the pane's own formatting. A punctuation name is both spoken and kept in
// currentCharName; otherwise only the first character is spoken.
void TForm1::InsertInSixDotPane(const QString &text)
{
    if (text.isEmpty())
        return;
    const int c = insertionPoint(RichEdit2);
    if (!RichEdit2->isReadOnly()) {
        QTextCursor cursor = RichEdit2->textCursor();
        cursor.insertText(text);
    }
    setCaret(RichEdit2, c + 1);
    const QString name = PunctuationName(text.at(0));
    if (!name.isEmpty()) {
        st.currentCharName = name;
        SpeakText(name);
    } else {
        SpeakText(text.left(1));
    }
}

// ---------------------------------------------------------------- conversions

QStringList TForm1::unicodeRows() const { return PaneRows(RichEdit1); }
QStringList TForm1::sixDotRows() const { return PaneRows(RichEdit2); }

// Converts the Unicode rows into 6-dot text through toSixDot_ and patches RichEdit2 with only the
// differences. The patching_ guard makes RichEdit2Change and RichEdit1Change ignore these edits,
// so the two panes do not convert back and forth. Afterwards the 6-dot caret sits at the end of
// the text.
void TForm1::converti1Click()
{
    const QStringList rows = unicodeRows();
    if (rows.isEmpty())
        return;
    st.savedCursor = cursor();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString text = toSixDot_.convert(tables_, TRowConverter::Kind::ToSixDot, rows);
    {
        TScopedFlag guard(patching_);
        sixDotShown_.patch(RichEdit2->document(), text, nullptr);
    }
    setCaret(RichEdit2, RichEdit2->document()->characterCount() - 1);
    QApplication::restoreOverrideCursor();
}

void TForm1::traduciinUnicode1Click()
{
    st.savedCursor = cursor();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Italian (language 0) uses the ItalianCopy conversion; any other language uses ToUnicode.
    const QString text = toUnicode_.convert(
        tables_, st.language == 0 ? TRowConverter::Kind::ItalianCopy : TRowConverter::Kind::ToUnicode, sixDotRows());
    {
        TScopedFlag guard(patching_);
        // The rebuilt pane holds plain text in the pane's own font.
        const QTextCharFormat plainFormat;
        // Formatting is cleared over the whole document only when something may have added it,
        // which saves a full reformat on every rebuild.
        if (!unicodeFormatsClean_) {
            QTextCursor all(RichEdit1->document());
            all.select(QTextCursor::Document);
            all.setCharFormat(plainFormat);
            unicodeFormatsClean_ = true;
            ++RichEdit1->formatEpoch;
        }
        unicodeShown_.patch(RichEdit1->document(), text, &plainFormat);
    }
    setCaret(RichEdit1, RichEdit1->document()->characterCount() - 1);
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- active window and alignment

void TForm1::TestoBraille6punti1Click()
{
    // The Unicode caret is stored for Unicode1Click to restore. Switching to the 6-dot pane forces
    // the language to Greek and hides the language menu. Read-only flags leave only the active
    // pane editable.
    st.unicodeCaret = caretOf(RichEdit1);
    st.activeWindow = 2;
    st.language = 1;
    Unicode2->setEnabled(true);
    AttivaBraille6punti2->setEnabled(false);
    RichEdit1->setReadOnly(true);
    RichEdit2->setReadOnly(false);
    Lingua1->setVisible(false);
    Accentiediacritici1->setVisible(false);
    C1->setVisible(false);
    C2->setVisible(false);
    C3->setVisible(false);
    TSpeach1->setVisible(false);
    Showcar->setEnabled(false);
    attiva2->setText(QStringLiteral("Testo attivo: Braille 6 punti"));
    SpeakText(QStringLiteral("Attivata finestra Braille 6 punti"));
    if (st.viewMode == QLatin1String("1")) {
        RichEdit1->hide();
        RichEdit2->show();
    }
    RichEdit2->setFocus();
    setCaret(RichEdit2, st.sixDotCaret);
    Stampasufile1->setEnabled(true);
}

void TForm1::Unicode1Click()
{
    // Mirror of TestoBraille6punti1Click: the 6-dot caret is saved and the Unicode pane's stored
    // caret is restored. The language is left as it was.
    st.sixDotCaret = caretOf(RichEdit2);
    st.activeWindow = 1;
    Unicode2->setEnabled(false);
    AttivaBraille6punti2->setEnabled(true);
    RichEdit1->setReadOnly(false);
    RichEdit2->setReadOnly(true);
    Lingua1->setVisible(true);
    Accentiediacritici1->setVisible(true);
    C1->setVisible(true);
    C2->setVisible(true);
    C3->setVisible(true);
    TSpeach1->setVisible(true);
    Showcar->setEnabled(true);
    SpeakText(QStringLiteral("Attivata finestra Braille 8 punti"));
    attiva2->setText(QStringLiteral("Testo attivo: Braille 8 punti"));
    if (st.viewMode == QLatin1String("1")) {
        RichEdit2->hide();
        RichEdit1->show();
    }
    RichEdit1->setFocus();
    setCaret(RichEdit1, st.unicodeCaret);
    Stampasufile1->setEnabled(false);
}

void TForm1::RichEdit1Enter()
{
    // A pane that receives the focus becomes the active window. Before the first paint, focus
    // moves made during start-up cause no switch.
    if (st.firstPaintDone && attiva2->text().contains(QLatin1String("Braille 6")))
        Unicode1Click();
}

void TForm1::RichEdit2Enter()
{
    if (st.firstPaintDone && attiva2->text().contains(QLatin1String("Braille 8")))
        TestoBraille6punti1Click();
}

void TForm1::Contestuale1Click()
{
    // Contextual mode aligns on every change, so the manual "Allinea" item is disabled.
    // Acomando1Click reverses this.
    st.alignOnCommand = false;
    Contestuale1->setEnabled(false);
    Acomando1->setEnabled(true);
    Allinea1->setEnabled(false);
}

void TForm1::Acomando1Click()
{
    st.alignOnCommand = true;
    Contestuale1->setEnabled(true);
    Acomando1->setEnabled(false);
    Allinea1->setEnabled(true);
}

// Converts from the active pane into the other one. An activeWindow value other than 1 or 2 does
// nothing here.
void TForm1::Allinea1Click()
{
    if (st.activeWindow == 1)
        converti1Click();
    else if (st.activeWindow == 2)
        traduciinUnicode1Click();
}

void TForm1::RichEdit1Change()
{
    // Any edit not made by an alignment may carry formatting, so the Unicode pane is marked as no
    // longer default.
    if (formatChanging_)
        return;
    if (!patching_)
        unicodeFormatsClean_ = false;
    if (patching_ || st.activeWindow == 2 || st.alignOnCommand || st.fontChanging)
        return;
    // An emptied Unicode pane empties the 6-dot pane directly, without a conversion.
    if (RichEdit1->document()->isEmpty()) {
        TScopedFlag guard(patching_);
        PatchDocument(RichEdit2->document(), QString(), nullptr);
        return;
    }
    // Both carets are saved because converti1Click moves the 6-dot caret to the end. They are
    // restored only in double view, where both panes can be seen.
    const int p1 = caretOf(RichEdit1);
    const int p2 = caretOf(RichEdit2);
    converti1Click();
    if (st.viewMode != QLatin1String("1")) {
        RichEdit1->setFocus();
        setCaret(RichEdit1, p1);
        setCaret(RichEdit2, p2);
    }
}

void TForm1::RichEdit2Change()
{
    // Only edits made while the 6-dot pane is active and contextual alignment is on are converted
    // into Unicode.
    if (patching_ || formatChanging_ || st.activeWindow != 2 || st.fontChanging || st.alignOnCommand)
        return;
    if (RichEdit2->document()->isEmpty()) {
        TScopedFlag guard(patching_);
        PatchDocument(RichEdit1->document(), QString(), nullptr);
        return;
    }
    const int p2 = caretOf(RichEdit2);
    const int p1 = caretOf(RichEdit1);
    traduciinUnicode1Click();
    if (st.viewMode != QLatin1String("1")) {
        setCaret(RichEdit1, p1);
        RichEdit2->setFocus();
        setCaret(RichEdit2, p2);
    }
}
