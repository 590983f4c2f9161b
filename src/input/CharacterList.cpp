#include "input/CharacterList.h"

#include "editor/MenuCommand.h"
#include "editor/Panes.h"
#include "input/PaneText.h"
#include "input/Typist.h"
#include "tables/CharTables.h"

#include <QListWidget>
#include <QStringList>

#include <algorithm>

void CharacterList::fill(bool accentsOnly)
{
    f.characterList->clear();
    f.characterDetails->clear();
    const GreekCharTable &table = f.tables().greek;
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
        details << Q(row.betaCode) + u'#' + Q(row.extra1) + u'#' + Q(row.extra2) + u'#' + Q(row.extra3) + u'#'
                       + Q(row.chordCodeText);
    }
    f.characterList->addItems(names);
    f.characterDetails->addItems(details);
}

void CharacterList::open(bool accentsOnly)
{
    fill(accentsOnly);
    f.characterList->show();
    f.characterList->raise();
    // Focus first, then the row: the item's focus event comes last, so a
    // screen reader announces the selected name, not just the list.
    f.characterList->setFocus();
    if (f.characterList->count() > 0)
        f.characterList->setCurrentRow(0);
    f.showAllCharactersAction->setText(QStringLiteral("Chiudi"));
}

bool CharacterList::closeIfShown()
{
    if (f.characterList->isHidden())
        return false;
    f.characterList->hide();
    f.showAllCharactersAction->setText(QStringLiteral("Mostra"));
    return true;
}

void CharacterList::restoreCaptions()
{
    f.showAllCharactersAction->setText(QStringLiteral("Mostra"));
    f.showMarksOnlyAction->setText(QStringLiteral("Solo accenti e diacritici"));
}

// Inserts the selected entry's character into the Unicode pane; false when
// nothing is selected.
bool CharacterList::insertSelectedEntry()
{
    const int row = f.characterList->currentRow();
    if (row < 0 || row >= f.characterDetails->count())
        return false;
    const QString detail = f.characterDetails->item(row)->text();
    f.typingState.lastInsertKey = detail.left(detail.indexOf(u'#') < 0 ? detail.size() : detail.indexOf(u'#'));
    f.lookupBetaCode(f.typingState.lastInsertKey);
    f.insertIntoUnicodePane(f.typingState.composedChars);
    return true;
}

void CharacterList::speakSelected()
{
    QListWidgetItem *item = f.characterList->currentItem();
    if (item)
        f.speak(item->text());
}

void CharacterList::showAll()
{
    if (closeIfShown())
        return;
    open(false);
}

void CharacterList::showMarksOnly()
{
    if (closeIfShown())
        return;
    open(true);
    f.showMarksOnlyAction->setText(QString());
}

void CharacterList::keyPress(QChar &key)
{
    const char16_t c = key.unicode();
    if (c == u'V' || c == u'v') {
        speakSelected();
        key = QChar();  // the list's own search would move the selection
    } else if (c == kEscape) {
        f.characterList->hide();
        restoreCaptions();
        f.unicodePane->setFocus();
        key = QChar();
    } else if (c == kEnter) {
        insertSelectedEntry();
        // The list stays open with its focus and selection (the alignment of
        // the other pane may have moved the focus to the Unicode pane).
        if (!f.characterList->isHidden())
            f.characterList->setFocus();
        key = QChar();
    }
}

void CharacterList::insertSelected()
{
    if (f.characterList->currentRow() < 0)
        return;
    f.characterList->hide();
    const int caret = CaretOf(f.unicodePane);
    insertSelectedEntry();
    QTextCursor cursor = f.unicodePane->textCursor();
    cursor.setPosition(std::min(caret + 1, DocLength(f.unicodePane->document())));
    f.unicodePane->setTextCursor(cursor);
    f.unicodePane->setFocus();
    restoreCaptions();
    f.typingState.lastInsertKey = QStringLiteral(" ");
}
