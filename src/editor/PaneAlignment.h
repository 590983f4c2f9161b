#pragma once
// The two texts and their alignment: the active pane's text, converted row by
// row, is put into the other pane, as the user types ("Contestuale") or on
// command ("A comando"). Only what differs is edited (see TextPatch.h), only
// the rows that changed are converted again (see RowConverter.h), and the
// panes' rows are read only where they changed (see RowMirror.h). Both
// conversions are kept current whichever pane is active, so the first key
// after a pane switch converts no more than any other key. Which pane is
// active, the language and the alignment mode are read from the session state.

#include <QObject>
#include <QStringList>

#include <functional>

#include "editor/RowConverter.h"
#include "editor/RowMirror.h"
#include "editor/TextPatch.h"

class UnicodePane;
class SixDotPane;
struct AppState;
struct CharacterTables;

class PaneAlignment : public QObject {
    Q_OBJECT
public:
    PaneAlignment(UnicodePane *unicodePane, SixDotPane *sixDotPane, AppState &state, const CharacterTables &tables,
                  QObject *parent = nullptr);

    // Whole-text conversions into the other pane, its caret then at the end.
    void alignSixDotPane();
    void alignUnicodePane();
    // "Allinea": the active pane's text into the other pane.
    void alignPanes();

    // The place in the other pane of a caret position of one pane: the same
    // row and the column that corresponds through the conversion. A pane's
    // paragraphs are the other pane's rows as they were converted; which pane
    // was converted last is read from the row counts.
    int sixDotPlaceOf(int unicodePosition) const;
    int unicodePlaceOf(int sixDotPosition) const;

    // Rows of the panes as displayed.
    QStringList unicodeRows() const;
    QStringList sixDotRows() const;

    // Runs a change of the Unicode pane's character formats only (a style or
    // a font): no alignment follows, and the next rebuild of the pane clears
    // the formats again.
    void changeUnicodeFormats(const std::function<void()> &change);

private:
    int placeInOtherPane(bool toSixDot, int position) const;
    // The conversion into the other pane, its caret left alone; false when
    // there was nothing to convert.
    bool rebuildSixDotPane();
    // From the 6-dot pane: the whole text ("Allinea"), or after an edit only
    // the rows whose 6-dot form or conversion changed.
    void rebuildUnicodePane(bool wholeText);
    RowConverter::Kind unicodeKind() const;
    void unicodePaneChanged();
    void sixDotPaneChanged();

    UnicodePane *unicodePane_;
    SixDotPane *sixDotPane_;
    AppState &st;
    const CharacterTables &tables_;
    bool patching_ = false;             // an alignment is editing a pane
    bool formatChanging_ = false;       // a style or font command is changing formats only
    RowMirror unicodeMirror_, sixDotMirror_;  // the panes' rows
    RowConverter toSixDot_, toUnicode_;        // conversions redone from the first changed row
};
