#pragma once
// The character list ("Mostra caratteri"): the names of the Greek characters
// of the table (all with a mark, or the stand-alone marks only); Enter or a
// double click puts the selected one into the Unicode pane, "V" speaks it,
// Escape closes the list.

#include <QChar>

class Typist;

class CharacterList {
public:
    explicit CharacterList(Typist &typist) : f(typist) {}

    void showAll();
    void showMarksOnly();
    void keyPress(QChar &key);  // sets `key` to 0 when the list takes it
    void insertSelected();      // a double click
    void speakSelected();

private:
    void fill(bool accentsOnly);
    void open(bool accentsOnly);
    bool closeIfShown();
    void restoreCaptions();
    bool insertSelectedEntry();

    Typist &f;
};
