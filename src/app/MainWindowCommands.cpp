// Views, fonts and styles, clipboard, language, active window, alignment and
// the two insertion operations of the main window.

#include "app/MainWindow.h"

#include "docs/gui/DocumentRecovery.h"

#include "editor/PaneAlignment.h"

#include "input/Typist.h"

#include "editor/TextPatch.h"
#include "convert/Convert.h"

#include <QApplication>
#include <QListWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr int kMinFontPoints = 6;
constexpr int kMaxFontPoints = 72;

}  // namespace

// Passes the text to the forwarding speaker, which reaches whatever target setSpeaker installed.
void MainWindow::speak(const QString &text) { speaker_.speak(text); }

QTextCharFormat MainWindow::currentTextFormat() const { return unicodePane->currentCharFormat(); }

// The merge is run through the alignment's changeUnicodeFormats rather than directly on the pane;
// it applies to the selection when there is one, else to the format new text gets.
void MainWindow::mergeTextFormat(const QTextCharFormat &format)
{
    // A selection keeps the new style: the next rebuild must clear it.
    alignment_->changeUnicodeFormats([&] { unicodePane->mergeCurrentCharFormat(format); });
}

// ---------------------------------------------------------------- layout and views

void MainWindow::layoutPanes()
{
    // Does nothing until both panes exist.
    if (!unicodePane || !sixDotPane)
        return;
    // Sizes come from the frame geometry, which includes the window frame, not from the client
    // area.
    const QRect outer = frameGeometry();
    const int w = outer.width(), h = outer.height();
    // Any view mode other than "2" is laid out as single view: both panes get the same rectangle,
    // e.g. an 800x600 frame gives 790x550 at (0,2). Only the active pane is made visible here, so
    // hiding the other is left to showSingleView and the activate methods.
    if (st.viewMode != QLatin1String("2")) {
        (st.activeWindow == 1 ? static_cast<QWidget *>(unicodePane) : sixDotPane)->setVisible(true);
        unicodePane->setGeometry(0, 2, std::max(w - 10, 0), std::max(h - 50, 0));
        sixDotPane->setGeometry(0, 2, std::max(w - 10, 0), std::max(h - 50, 0));
    } else {
        // In double view each pane gets half the height less 30, e.g. h=600 gives 270, and the
        // six-dot pane starts at y=275; std::max keeps tiny windows at zero instead of negative
        // sizes.
        const int paneHeight = std::max(h / 2 - 30, 0);
        unicodePane->setGeometry(0, 2, std::max(w - 10, 0), paneHeight);
        sixDotPane->setGeometry(0, paneHeight + 5, std::max(w - 10, 0), paneHeight);
        unicodePane->setVisible(true);
        sixDotPane->setVisible(true);
    }
    // The character list sits 400 pixels from the Unicode pane's right edge, 380 wide and half the
    // pane's height, e.g. a 790-wide pane puts it at x=390. Raising the about panel last keeps it
    // above the list.
    characterList->setGeometry(unicodePane->width() - 400, unicodePane->y(), 380, unicodePane->height() / 2);
    characterList->raise();
    aboutPanel->raise();
    // Every layout turns word wrap back on for both panes and checks the menu item, so a NoWrap
    // chosen with toggleWordWrap lasts only until the next layout.
    unicodePane->setLineWrapMode(QTextEdit::WidgetWidth);
    sixDotPane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    unicodePane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sixDotPane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    unicodePane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sixDotPane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    wordWrapAction->setChecked(true);
}

void MainWindow::showSingleView()
{
    // layoutPanes only shows panes, so the inactive one is hidden here explicitly.
    st.viewMode = QStringLiteral("1");
    layoutPanes();
    if (st.activeWindow == 1) {
        unicodePane->show();
        sixDotPane->hide();
    } else {
        sixDotPane->show();
        unicodePane->hide();
    }
}

void MainWindow::showDoubleView()
{
    st.viewMode = QStringLiteral("2");
    layoutPanes();
    unicodePane->show();
    sixDotPane->show();
}

void MainWindow::toggleWordWrap()
{
    // Acts only when the Unicode pane has the focus; the six-dot pane's wrapping is never toggled
    // here.
    if (QApplication::focusWidget() != unicodePane)
        return;
    // True when the pane is currently unwrapped, so the toggle turns wrapping on and drops the
    // horizontal scroll bar.
    const bool wrap = unicodePane->lineWrapMode() == QTextEdit::NoWrap;
    unicodePane->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    unicodePane->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    wordWrapAction->setChecked(wrap);
}

// ---------------------------------------------------------------- fonts and styles

static void setPanePoints(QWidget *pane, int points)
{
    // Every size request is clamped to 6..72 points, so enlarging at 72 or shrinking at 6 leaves
    // the size as it is.
    QFont f = pane->font();
    f.setPointSize(std::clamp(points, kMinFontPoints, kMaxFontPoints));
    pane->setFont(f);
}

void MainWindow::enlargeFont()
{
    // fontChanging is held true only while the size changes. The pane is chosen by
    // st.activeWindow, whereas shrinkFont goes by the focused widget.
    st.fontChanging = true;
    if (st.activeWindow == 1) {
        setPanePoints(unicodePane, unicodePane->font().pointSize() + 1);
        // Keeps the insertion format's size in step with the pane, so text typed afterwards
        // matches the enlarged font.
        typist_->insertionFormat.setFontPointSize(unicodePane->font().pointSize());
    } else {
        setPanePoints(sixDotPane, sixDotPane->font().pointSize() + 1);
    }
    st.fontChanging = false;
}

void MainWindow::shrinkFont()
{
    // With the focus elsewhere, e.g. in the character list, nothing shrinks.
    QWidget *focus = QApplication::focusWidget();
    if (focus == unicodePane) {
        setPanePoints(unicodePane, unicodePane->font().pointSize() - 1);
        typist_->insertionFormat.setFontPointSize(unicodePane->font().pointSize());
    } else if (focus == sixDotPane) {
        setPanePoints(sixDotPane, sixDotPane->font().pointSize() - 1);
    }
}

void MainWindow::selectFont()
{
    // The pane is chosen by the active-pane menu caption that the activate methods set.
    if (activePaneMenu->text().contains(QLatin1String("Braille 8"))) {
        QFont f = unicodePane->font();
        if (dialogs_.chooseFont(this, f)) {
            alignment_->changeUnicodeFormats([&] {
                unicodePane->setFont(f);
                QTextCharFormat format;
                // FontPropertiesSpecifiedOnly merges only the properties the chosen font sets, so
                // other attributes of the selection or insertion format stay.
                format.setFont(f, QTextCharFormat::FontPropertiesSpecifiedOnly);
                unicodePane->mergeCurrentCharFormat(format);
            });
            typist_->insertionFormat.setFontPointSize(f.pointSize());
        }
    }
    if (activePaneMenu->text().contains(QLatin1String("Braille 6"))) {
        QFont f = sixDotPane->font();
        if (dialogs_.chooseFont(this, f))
            sixDotPane->setFont(f);
    }
}

static void toggleStyle(MainWindow &form, bool (*has)(const QTextCharFormat &), void (*set)(QTextCharFormat &, bool))
{
    // The new state is the inverse of the current one: e.g. a selection at weight Bold gets weight
    // Normal, and a normal one gets Bold.
    QTextCharFormat change;
    set(change, !has(form.currentTextFormat()));
    form.mergeTextFormat(change);
}

void MainWindow::toggleBold()
{
    // Any weight at or above Bold counts as bold, so a heavier weight also toggles to Normal.
    toggleStyle(
        *this, [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; },
        [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
}

void MainWindow::toggleItalic()
{
    toggleStyle(
        *this, [](const QTextCharFormat &f) { return f.fontItalic(); },
        [](QTextCharFormat &f, bool on) { f.setFontItalic(on); });
}

void MainWindow::toggleUnderline()
{
    toggleStyle(
        *this, [](const QTextCharFormat &f) { return f.fontUnderline(); },
        [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); });
}

// ---------------------------------------------------------------- clipboard and delete

// Runs an edit operation on the active pane (the panes are of two widget kinds).
template <class Operation>
static void onActivePane(const AppState &st, UnicodePane *unicode, SixDotPane *sixDot, Operation op)
{
    // activeWindow 1 selects the Unicode pane; any other value selects the six-dot pane. The
    // generic lambda is instantiated for both pane types.
    if (st.activeWindow == 1)
        op(unicode);
    else
        op(sixDot);
}

void MainWindow::editCut()
{
    onActivePane(st, unicodePane, sixDotPane, [](auto *pane) { pane->cut(); });
}

void MainWindow::editCopy()
{
    onActivePane(st, unicodePane, sixDotPane, [](auto *pane) { pane->copy(); });
}

void MainWindow::editPaste()
{
    onActivePane(st, unicodePane, sixDotPane, [](auto *pane) { pane->paste(); });
}

void MainWindow::editSelectAll()
{
    onActivePane(st, unicodePane, sixDotPane, [](auto *pane) { pane->selectAll(); });
}

template <class Pane>
static void deleteAtCaret(Pane *pane)
{
    // The inactive pane is read-only, so deleting there changes nothing.
    if (pane->isReadOnly())
        return;
    QTextCursor c = pane->textCursor();
    // Without a selection, one character to the right of the caret is selected; at the end of the
    // text nothing gets selected and nothing is removed.
    if (!c.hasSelection())
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    if (c.hasSelection()) {
        c.removeSelectedText();
        pane->setTextCursor(c);
    }
}

void MainWindow::editDelete()
{
    // Unlike cut, copy and paste, deletion follows the focused widget, not st.activeWindow.
    QWidget *focus = QApplication::focusWidget();
    if (focus == unicodePane)
        deleteAtCaret(unicodePane);
    else if (focus == sixDotPane)
        deleteAtCaret(sixDotPane);
}

void MainWindow::fileExit() { close(); }

// ---------------------------------------------------------------- language

void MainWindow::useGreek()
{
    st.language = 1;
    speak(QStringLiteral("&Attivata lingua greca"));
    italianAction->setEnabled(true);
    greekAction->setEnabled(false);
    languageMenu->setText(QStringLiteral("Lingua: Greco"));
    characterListMenu->setEnabled(true);
    eightDotChordsAction->setEnabled(true);
    marksMenu->setVisible(true);
    // An Italian passage opened on the six-dot pane is closed by inserting the passage marker
    // there and moving the caret on by 3.
    if (st.activeWindow == 2 && st.italianPassageOpen) {
        typist_->insertIntoSixDotPane(QStringLiteral(" \\\\ "));
        setCaret(sixDotPane, caretOf(sixDotPane) + 3);
        st.italianPassageOpen = false;
    }
}

void MainWindow::useItalian()
{
    st.language = 0;
    speak(QStringLiteral("&Attivata lingua italiana"));
    greekAction->setEnabled(true);
    italianAction->setEnabled(false);
    languageMenu->setText(QStringLiteral("Lingua: Italiano"));
    characterListMenu->setEnabled(false);
    eightDotChordsAction->setEnabled(false);
    marksMenu->setVisible(false);
    // With the six-dot pane active an Italian passage is always opened: the marker goes into the
    // six-dot pane, U+00AE into the Unicode pane, carets move on by 3 and 1, and the flag lets a
    // later useGreek close it. With the Unicode pane active no markers are inserted.
    if (st.activeWindow == 2) {
        typist_->insertIntoSixDotPane(QStringLiteral(" \\\\ "));
        typist_->insertIntoUnicodePane(QStringLiteral("\u00ae"));
        setCaret(sixDotPane, caretOf(sixDotPane) + 3);
        setCaret(unicodePane, caretOf(unicodePane) + 1);
        st.italianPassageOpen = true;
    }
}

void MainWindow::tellLanguage()
{
    speak(st.language != 0 ? QStringLiteral("la lingua attiva \u00e8 il greco")
                               : QStringLiteral("la lingua attiva \u00e8 l'italiano"));
}

void MainWindow::tellActivePane()
{
    speak(st.activeWindow == 2 ? QStringLiteral("modalit\u00e0 attiva Braille 6 punti")
                                   : QStringLiteral("modalit\u00e0 attiva Braille 8 punti"));
}

void MainWindow::synchronizeSpeech()
{
    if (onSynchronizeSpeech)
        onSynchronizeSpeech();
}

void MainWindow::readGreek()
{
    if (onReadGreek)
        onReadGreek();
}

// ---------------------------------------------------------------- active window and alignment

void MainWindow::activateSixDotPane()
{
    // The Unicode caret is saved before switching so that activateUnicodePane can put it back; the
    // reverse happens there.
    st.unicodeCaret = caretOf(unicodePane);
    st.activeWindow = 2;
    // The language is forced to Greek without updating the language items; the language menu is
    // hidden while this pane is active.
    st.language = 1;
    activateUnicodeAction->setEnabled(true);
    activateSixDotAction->setEnabled(false);
    unicodePane->setReadOnly(true);
    sixDotPane->setReadOnly(false);
    languageMenu->setVisible(false);
    marksMenu->setVisible(false);
    boldAction->setVisible(false);
    italicAction->setVisible(false);
    underlineAction->setVisible(false);
    readGreekAction->setVisible(false);
    characterListMenu->setEnabled(false);
    // selectFont and the focus handlers test this caption.
    activePaneMenu->setText(QStringLiteral("Testo attivo: Braille 6 punti"));
    announceActivePane(true);
    if (st.viewMode == QLatin1String("1")) {
        unicodePane->hide();
        sixDotPane->show();
    }
    sixDotPane->setFocus();
    setCaret(sixDotPane, st.sixDotCaret);
    // Printing a Braille file is offered only while the six-dot pane is active.
    printBrailleFileAction->setEnabled(true);
    // The unsaved text is kept at each switch when a recovery folder exists.
    if (recovery_)
        recovery_->keepNow();
}

void MainWindow::announceActivePane(bool sixDot)
{
    speak(sixDot ? QStringLiteral("Attivata finestra Braille 6 punti") : QStringLiteral("Attivata finestra Braille 8 punti"));
}

void MainWindow::activateUnicodePane()
{
    st.sixDotCaret = caretOf(sixDotPane);
    st.activeWindow = 1;
    activateUnicodeAction->setEnabled(false);
    activateSixDotAction->setEnabled(true);
    unicodePane->setReadOnly(false);
    sixDotPane->setReadOnly(true);
    languageMenu->setVisible(true);
    marksMenu->setVisible(true);
    boldAction->setVisible(true);
    italicAction->setVisible(true);
    underlineAction->setVisible(true);
    readGreekAction->setVisible(true);
    characterListMenu->setEnabled(true);
    announceActivePane(false);
    activePaneMenu->setText(QStringLiteral("Testo attivo: Braille 8 punti"));
    if (st.viewMode == QLatin1String("1")) {
        sixDotPane->hide();
        unicodePane->show();
    }
    unicodePane->setFocus();
    setCaret(unicodePane, st.unicodeCaret);
    printBrailleFileAction->setEnabled(false);
    if (recovery_)
        recovery_->keepNow();
}

void MainWindow::activateOtherPaneAtSamePlace()
{
    if (st.activeWindow == 2) {
        // The place is mapped before activating, because activation restores the saved caret; the
        // mapped place then overrides it.
        const int place = alignment_->unicodePlaceOf(caretOf(sixDotPane));
        activateUnicodePane();
        setCaret(unicodePane, place);
    } else {
        const int place = alignment_->sixDotPlaceOf(caretOf(unicodePane));
        activateSixDotPane();
        setCaret(sixDotPane, place);
    }
}

void MainWindow::unicodePaneFocused()
{
    // Focus is ignored before the first paint, and the switch happens only when the caption names
    // the other pane, so refocusing the active pane does nothing.
    if (st.firstPaintDone && activePaneMenu->text().contains(QLatin1String("Braille 6")))
        activateUnicodePane();
}

void MainWindow::sixDotPaneFocused()
{
    if (st.firstPaintDone && activePaneMenu->text().contains(QLatin1String("Braille 8")))
        activateSixDotPane();
}

void MainWindow::setAlignAsYouType()
{
    // Typing keeps the panes aligned, so the align command is disabled; setAlignOnCommand reverses
    // all three states.
    st.alignOnCommand = false;
    alignAsYouTypeAction->setEnabled(false);
    alignOnCommandAction->setEnabled(true);
    alignAction->setEnabled(false);
}

void MainWindow::setAlignOnCommand()
{
    st.alignOnCommand = true;
    alignAsYouTypeAction->setEnabled(true);
    alignOnCommandAction->setEnabled(false);
    alignAction->setEnabled(true);
}

void MainWindow::alignPanes() { alignment_->alignPanes(); }
