#pragma once
// The spoken echo of typing: the name of a character of either pane, and
// what Backspace, Delete and the arrow keys say in each pane. The echo keeps
// the last character and its name in the typist's state, as the composition
// commands read them.

#include <QChar>
#include <QString>

#include <optional>

class Typist;

class KeyEcho {
public:
    explicit KeyEcho(Typist &typist) : f(typist) {}

    // The echo of a character of the Unicode pane: its punctuation name, the
    // character itself in Italian, else the name of the Greek character.
    QString unicodeEcho(QChar c);
    // Echo of a character of the 6-dot pane: its punctuation name (kept as
    // the current name) or the character itself.
    QString punctuationOrSelf(QChar c);
    // Echo of a character of the 6-dot pane in Greek: the name of the Greek
    // character whose whole code it is, else a Latin letter as "c lettera
    // latina", else its punctuation name, else the character itself; the
    // name is kept as the current name.
    QString sixDotCodeEcho(QChar c);
    // The echo of a key that is not typed (one that ends a reading): its
    // punctuation name, "a capo" or the character; nothing for the others.
    void speakKeyName(QChar key);

    // Backspace and Delete (before the pane deletes) and the arrow keys
    // (after the caret moved) in each pane.
    void unicodeDeletion(int key);
    void unicodeArrow(int key);
    void sixDotDeletion(int key);
    void sixDotArrow(int key, bool shift);

private:
    template <class Pane>
    void expectDeletion(Pane *pane, int key);
    template <class Pane>
    std::optional<QChar> charToDelete(Pane *pane, int key);
    template <class Pane>
    std::optional<QChar> charReachedByArrow(Pane *pane, int key);
    bool inLatinPassageAt(int pos);

    Typist &f;
};
