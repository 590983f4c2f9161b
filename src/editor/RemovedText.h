#pragma once
// Qt's text panes tell a screen reader how many characters an edit removed
// but send blanks in their place ("blank" instead of the deleted letter).
// Whoever is about to remove text from a pane says here what it removes; the
// pane's next removal event then carries that text. Removals nobody announced
// keep Qt's blanks.

#include <QString>

class QTextDocument;

// The next edit of `doc` that removes removed.size() characters at
// `position` removes `removed` (text with "\n" between paragraphs).
void ExpectRemovedText(const QTextDocument *doc, qsizetype position, const QString &removed);
