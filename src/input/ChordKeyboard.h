#pragma once
// The chord keyboard: while it is on, the keys F D S J K L (and A, ";" for
// dots 7 and 8 on the 8-dot keyboard) typed within the chord timer's
// interval make one braille cell; when the timer fires the cell is decoded
// through the braille table (braille6.tab, braille8.tab) and its character
// handed to the typing handler of the active pane (as the key 0). On the
// 6-dot keyboard the capital sign waits for the next letter.

#include <QChar>
#include <QString>

class QTimer;
class Typist;

// Key trace: "R" for each key the Unicode pane's handler sees, "T" for each
// tick of the chord timer. Only whether it holds a "T" is ever read, so each
// mark is kept once and the trace stays two characters long however long
// the session.
void AddToKeyTrace(QString &keyTrace, QChar mark);

class ChordKeyboard {
public:
    explicit ChordKeyboard(Typist &typist);

    QTimer *timer() const { return timer_; }

    // A typed character while the chord keyboard is on: a chord key joins
    // the chord (and starts the timer); another key beeps, except Backspace,
    // Enter, Escape and space. The key goes on to the pane in every case.
    void collect(QChar key);
    // The timer fired: decode the chord and hand its character over.
    void decode();

private:
    void handOver();

    Typist &f;
    QTimer *timer_ = nullptr;
};
