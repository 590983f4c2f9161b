#include "input/ChordKeyboard.h"

#include "editor/AppState.h"
#include "editor/DialogService.h"
#include "input/KeyRules.h"
#include "input/PaneText.h"
#include "input/Typist.h"
#include "tables/CharTables.h"

#include <QTimer>

void AddToKeyTrace(QString &keyTrace, QChar mark)
{
    if (!keyTrace.contains(mark))
        keyTrace += mark;
}

ChordKeyboard::ChordKeyboard(Typist &typist) : f(typist)
{
    timer_ = new QTimer(&typist);
    timer_->setObjectName(QStringLiteral("chordTimer"));
    timer_->setSingleShot(true);
    timer_->setInterval(150);
    QObject::connect(timer_, &QTimer::timeout, &typist, &Typist::chordTimeout);
}

void ChordKeyboard::collect(QChar key)
{
    const char16_t c = key.unicode();
    if (IsChordKey(c, f.typingState.keyboardMode == kEightDotChordKeyboard)) {
        f.typingState.chordKeys += key;
        if (!timer_->isActive())
            timer_->start();
    } else if (c != kBackspace && c != kEnter && c != kEscape && c != u' ') {
        f.dialogs().beep();
    }
}

// A chord's character goes in only when the chord timer hands it over (key
// 0). Chord keys typed into a pane are swallowed and insert nothing: the
// character of an earlier chord, still in chordChar after a capital sign or
// after a switch of panes, must not come back with the next chord key.
void ChordKeyboard::decode()
{
    TypingState &ts = f.typingState;
    AddToKeyTrace(ts.keyTrace, u'T');
    if (ts.keyboardMode == kEightDotChordKeyboard) {
        // Dot 7 makes a capital: the 8-dot table has no capital sign.
        ts.chordChar = Q(DecodeEightDotChord(f.tables().braille8, U16(ts.chordKeys)));
        handOver();
        return;
    }
    const ChordResult chord = DecodeChord(f.tables().braille6, U16(ts.chordKeys), ts.capitalNext);
    if (chord.capitalSign) {
        ts.capitalNext = true;
        timer_->stop();
        ts.chordKeys.clear();
        return;
    }
    ts.capitalNext = chord.capitalNext;
    ts.chordChar = Q(chord.chordChar);
    handOver();
}

// The chord's character goes to the typing handler of the active pane.
void ChordKeyboard::handOver()
{
    QChar none;
    if (f.state().activeWindow == 1)
        f.unicodeKeyPress(none);
    else
        f.sixDotKeyPress(none);
    f.typingState.chordKeys.clear();
    timer_->stop();
}
