#pragma once
// Teachers' files in and out: a web page, .docx, .odt, .doc or .pdf opened as
// text through a converter (docs/ClassroomImport.h says which), and the
// Unicode text written as an ODT document.
//
// A converter runs as a separate process with an argument list (no shell),
// in a private temporary folder that also holds its profile and a copy of the
// teacher's file, with a time bound. While it runs, a progress window with
// "Annulla" stands over the main window: the event loop goes on, the screen
// reader reads the window, Esc or "Annulla" stops the conversion.

#include <QFont>
#include <QString>
#include <QStringList>

#include "docs/AtomicFile.h"

#include <functional>

class QByteArray;
class QWidget;

// The text of an HTML page as a plain text: one line for each block
// (paragraph, heading, list item, table cell), <br> as a line break, the
// characters as the page has them (non-breaking spaces kept), pictures left
// out. The bytes are decoded by the page's byte-order mark or declared
// encoding (UTF-8 when it has neither). Nothing outside the page is loaded.
QString HtmlPageText(const QByteArray &html);

class ClassroomImporter {
public:
    struct Result {
        enum Status { Done, Refused, Cancelled } status = Refused;
        QString text;     // Done: the text for the Unicode pane, "\n" line breaks, NFC
        QString message;  // Refused: why, in Italian, for a message box
    };

    // Converts the teacher's file at `path` (its format known by its name);
    // `parent` is the window the progress window stands over.
    Result import(const QString &path, QWidget *parent);

    // The longest a converter may run before it is stopped.
    int timeLimitMs = 60000;
    // The folders a converter's program is looked for in; empty: the search
    // path (PATH).
    QStringList converterFolders;
    // What is spoken when a conversion starts, ends or is stopped.
    std::function<void(const QString &)> speak;
};

// The font for a Greek text in a document for word processors: the font
// that `preferred` (the pane's) stands for, by its own family name, when it
// has every character of `text` itself; else DejaVu Sans, which has the whole
// of polytonic Greek. The size is the preferred one.
QFont GreekDocumentFont(const QFont &preferred, const QString &text);

// Writes `text` ("\n" line breaks) as an ODT document (OpenDocument Text, by
// Qt's writer), each line a paragraph, in `font`; the file is replaced only
// once the new one is complete.
punctilla::docs::FileResult WriteOdtDocument(const QString &path, const QString &text, const QFont &font);
