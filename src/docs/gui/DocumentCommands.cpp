// Document commands of the main window: new, open, save, save as, HTML
// export, printing, the braille print file, find and replace.
//
// The file forms, the page text, the print lines and the searching are the
// plain operations of src/docs; the handlers here only ask the questions,
// move texts between the panes and those operations, and keep the document
// state (documentPath, documentName, caption, changed flags).

#include "docs/gui/DocumentCommands.h"

#include "editor/AppState.h"
#include "editor/Panes.h"
#include "editor/ParagraphLimit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

#include "docs/AtomicFile.h"
#include "docs/BrailleExport.h"
#include "docs/BraillePrint.h"
#include "docs/ClassroomImport.h"
#include "docs/DocumentFiles.h"
#include "docs/FileMessages.h"
#include "docs/FindReplace.h"
#include "docs/HtmlExport.h"
#include "docs/ParagraphScan.h"
#include "docs/gui/FindReplaceDialogs.h"
#include "convert/Convert.h"
#include "tables/CodePage.h"
#include "tables/RegularFile.h"

#include <sys/stat.h>

namespace docs = punctilla::docs;

namespace {

// Line break inside a question: a raw carriage return would reach the
// screen reader as a stray character.
const QString kLineBreak = QStringLiteral("\n");

std::string LocalPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

std::vector<std::u16string> ToRows(const QStringList &rows)
{
    std::vector<std::u16string> out;
    out.reserve(rows.size());
    for (const QString &r : rows)
        out.push_back(r.toStdU16String());
    return out;
}

// The pane's text as a string with the document's own positions: a line break
// is one position (U+2029), nothing else is changed.
QString RawText(QTextDocument *doc) { return doc->toRawText(); }

QTextDocument *PaneDocument(DocumentCommands &f, int window)
{
    return window == 1 ? f.unicodePane->document() : f.sixDotPane->document();
}

QWidget *PaneWidget(DocumentCommands &f, int window)
{
    return window == 1 ? static_cast<QWidget *>(f.unicodePane) : static_cast<QWidget *>(f.sixDotPane);
}

QString PaneText(DocumentCommands &f, int window)
{
    return window == 1 ? f.unicodePane->toPlainText() : f.sixDotPane->toPlainText();
}

QTextCursor PaneCursor(DocumentCommands &f, int window)
{
    return window == 1 ? f.unicodePane->textCursor() : f.sixDotPane->textCursor();
}

void SetPaneCursor(DocumentCommands &f, int window, const QTextCursor &c)
{
    if (window == 1)
        f.unicodePane->setTextCursor(c);
    else
        f.sixDotPane->setTextCursor(c);
}

void EmptyPane(DocumentCommands &f, int window)
{
    if (window == 1)
        f.unicodePane->clear();
    else
        f.sixDotPane->clear();
}

// Puts a text read from a file (CR LF line breaks) into a pane.
void PutText(DocumentCommands &f, int window, const std::u16string &text)
{
    QString t = QString::fromStdU16String(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (window == 1)
        f.unicodePane->setPlainText(t);
    else
        f.sixDotPane->setPlainText(t);
}

void SetUnchanged(DocumentCommands &f, int window) { PaneDocument(f, window)->setModified(false); }

QString DocumentFilter(int window)
{
    return window == 1 ? QStringLiteral("Files di testo (*.txt,*.8xt)  (*.txt *.8xt)")
                       : QStringLiteral("Files di testo (*.txt,*.6xt)  (*.txt *.6xt)");
}

// Open offers the teachers' files after the program's own.
QString OpenFilter(int window)
{
    return DocumentFilter(window) +
           QStringLiteral(";;Documenti della classe (*.docx,*.odt,*.doc,*.pdf,*.html)  "
                          "(*.docx *.odt *.doc *.pdf *.html *.htm *.xhtml)");
}

// A failed file operation: which file, why and (for a write) what to do,
// spoken and in a box.
void ReportOpenFailure(DocumentCommands &f, const QString &path, const docs::FileResult &r)
{
    f.tell(QString::fromStdString(docs::OpenFailureMessage(path.toStdString(), r)));
}

void ReportSaveFailure(DocumentCommands &f, const QString &path, const docs::FileResult &r)
{
    f.tell(QString::fromStdString(docs::SaveFailureMessage(path.toStdString(), r)));
}

bool AskOverwrite(DocumentCommands &f, const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    return f.dialogs().question(f.window, path + QStringLiteral("  esiste già. Vuoi sovrascriverlo ? "), true) ==
           DialogService::Yes;
}

// The wait cursor for the rest of a command, the previous one put back
// however the command ends.
class WaitCursor {
public:
    explicit WaitCursor(AppState &st)
    {
        st.savedCursor = QApplication::overrideCursor() ? *QApplication::overrideCursor() : QCursor();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A question the user must not miss: spoken, then asked in a box.
DialogService::Answer AskAloud(DocumentCommands &f, const QString &text, bool withCancel)
{
    if (f.speaker)
        f.speaker->speak(text);
    return f.dialogs().question(f.window, text, withCancel);
}

// What writing the 6-dot text would lose is said, spoken and in a box,
// before it is written (how many, the first), and the user decides whether
// it is written so: an 8-bit file turns what Windows-1252 cannot hold into
// "?", and rows of the Unicode pane that their 6-dot form would not give
// back are lost with it (with the program's tables none is; a hand-edited
// table may leave some).
bool AcceptLosses(DocumentCommands &f, const std::vector<std::u16string> &rows)
{
    Windows1252Loss loss;
    for (const std::u16string &row : rows) {
        const Windows1252Loss l = FindWindows1252Loss(row);
        if (loss.count == 0)
            loss.first = l.first;
        loss.count += l.count;
    }
    const UnkeptRows unkept =
        f.tables ? FindUnkeptRows(*f.tables, ToRows(PaneRows(f.unicodePane))) : UnkeptRows{};
    if (loss.count == 0 && unkept.count == 0)
        return true;
    QString text;
    if (loss.count)
        text += QString::fromStdU16String(Windows1252LossMessage(loss)) + QLatin1Char('\n');
    if (unkept.count)
        text += QString::fromStdU16String(UnkeptRowsMessage(unkept)) + QLatin1Char('\n');
    return AskAloud(f, text + QStringLiteral("Continuo ?"), false) == DialogService::Yes;
}

QString PaneName(int window)
{
    return window == 1 ? QStringLiteral("Braille 8 punti") : QStringLiteral("Braille 6 punti");
}

// Writes the active pane to `path`; false (the reason shown) when it could
// not be written.
bool WriteActivePane(DocumentCommands &f, const QString &path)
{
    AppState &st = f.state();
    if (st.activeWindow == 2 && !AcceptLosses(f, ToRows(PaneRows(f.sixDotPane))))
        return false;
    docs::FileStamp written;
    docs::FileResult r =
        st.activeWindow == 1
            ? docs::WriteUnicodeDocument(LocalPath(path), RawText(f.unicodePane->document()).toStdU16String(),
                                         &written)
            : docs::WriteSixDotDocument(LocalPath(path), ToRows(PaneRows(f.sixDotPane)), &written);
    if (!r.ok) {
        ReportSaveFailure(f, path, r);
        return false;
    }
    f.rememberDiskFile(path, written);
    SetUnchanged(f, st.activeWindow);
    return true;
}

// Save As and Save: true when the pane was written.
bool SaveAs(DocumentCommands &f)
{
    AppState &st = f.state();
    const int w = st.activeWindow;
    if (PaneText(f, w).isEmpty()) {
        f.tell(QStringLiteral("Il testo ") + PaneName(w) + QStringLiteral(" è vuoto: non c'è niente da salvare."));
        return false;
    }
    const QString path = f.dialogs().saveFileName(f.window, st.dataDirectory, DocumentFilter(w),
                                                  w == 1 ? QStringLiteral("8xt") : QStringLiteral("6xt"));
    if (path.isEmpty() || !AskOverwrite(f, path))
        return false;
    // The existing file is replaced only once the new one is complete.
    if (!WriteActivePane(f, path))
        return false;
    st.documentPath = path;
    st.documentName = QFileInfo(path).fileName();
    f.window->setWindowTitle(st.documentName + QStringLiteral(" - ") + st.versionTitle);
    return true;
}

// Before the document's file is written over: a change that someone else
// made to it since it was read or written is not lost without a word. Yes:
// write over it; No: Save As; Cancel: nothing.
DialogService::Answer AskAboutChangesOnDisk(DocumentCommands &f, const QString &path)
{
    const docs::FileStamp *was = f.diskFileStamp(path);
    const docs::DiskChange change = was ? docs::CompareWithDisk(LocalPath(path), *was) : docs::DiskChange::None;
    if (change == docs::DiskChange::None)
        return DialogService::Yes;
    const QString choices = QStringLiteral("Sì: lo sovrascrive con il testo della finestra. No: salva con un altro "
                                           "nome. Annulla: non salva.");
    const QString question =
        change == docs::DiskChange::Gone
            ? QStringLiteral("Il file ") + path +
                  QStringLiteral(" è stato eliminato o spostato da un altro programma.") + kLineBreak +
                  QStringLiteral("Salvarlo di nuovo con quel nome ?") + kLineBreak +
                  QStringLiteral("Sì: lo ricrea con il testo della finestra. No: salva con un altro nome. "
                                 "Annulla: non salva.")
            : QStringLiteral("Il file ") + path +
                  QStringLiteral(" è stato modificato da un altro programma dopo che Punctilla lo ha letto o "
                                 "salvato.") +
                  kLineBreak + QStringLiteral("Sovrascriverlo, perdendo quelle modifiche ?") + kLineBreak + choices;
    return AskAloud(f, question, true);
}

// An empty pane saved over a file that holds text empties the file: only
// when the user says so. True to go on.
bool AcceptEmptying(DocumentCommands &f, const QString &path)
{
    const int w = f.state().activeWindow;
    // Two bytes are the byte-order mark of an empty Unicode document, or one
    // empty row of a 6-dot document.
    if (!PaneText(f, w).isEmpty() || QFileInfo(path).size() <= 2)
        return true;
    return AskAloud(f,
                    QStringLiteral("Il testo ") + PaneName(w) + QStringLiteral(" è vuoto: salvandolo, il file ") +
                        path + QStringLiteral(" resterà vuoto e il testo che contiene andrà perso.") + kLineBreak +
                        QStringLiteral("Salvare il testo vuoto ?"),
                    false) == DialogService::Yes;
}

bool Save(DocumentCommands &f)
{
    AppState &st = f.state();
    const int w = st.activeWindow;
    if (st.documentPath.isEmpty())
        return SaveAs(f);
    const QString expected = w == 1 ? QStringLiteral(".8xt") : QStringLiteral(".6xt");
    const QString extension = st.documentPath.right(4);
    if (extension != expected &&
        f.dialogs().question(f.window,
                             QStringLiteral("L'estensione ") + extension +
                                 QStringLiteral(" non corrisponde al tipo di file da salvare") + kLineBreak +
                                 QStringLiteral("Continuo ?"),
                             false) != DialogService::Yes)
        return false;
    switch (AskAboutChangesOnDisk(f, st.documentPath)) {
    case DialogService::Yes: break;
    case DialogService::No: return SaveAs(f);
    case DialogService::Cancel: return false;
    }
    if (!AcceptEmptying(f, st.documentPath))
        return false;
    return WriteActivePane(f, st.documentPath);
}

// The question before the active pane's text is replaced. `twoBlanks` gives
// the form New uses in the 6-dot window. A Yes whose save did not happen (the
// save dialog or a question refused, the write failed) ends the command like
// Cancel: the text the user asked to keep is not thrown away.
DialogService::Answer AskChangedText(DocumentCommands &f, bool twoBlanks)
{
    AppState &st = f.state();
    const int w = st.activeWindow;
    if (!PaneDocument(f, w)->isModified() || PaneText(f, w).isEmpty())
        return DialogService::No;
    const QString name = st.documentPath.isEmpty() ? QStringLiteral("senza nome") : st.documentPath;
    const QString text = (twoBlanks ? QStringLiteral("Il testo  ") : QStringLiteral("Il testo ")) + name +
                         QStringLiteral(" è cambiato.") + kLineBreak + QStringLiteral(" Salvare ? ");
    DialogService::Answer a = f.dialogs().question(f.window, text, true);
    if (a == DialogService::Yes && !Save(f))
        return DialogService::Cancel;
    return a;
}

// Load into a pane: empty it, take the file as the document, put the text.
void LoadInto(DocumentCommands &f, int window, const QString &path, const std::u16string &text,
              const docs::FileStamp &stamp)
{
    AppState &st = f.state();
    EmptyPane(f, window);
    st.documentPath = path;
    st.documentName = QFileInfo(path).fileName();
    f.rememberDiskFile(path, stamp);
    PutText(f, window, text);
    f.window->setWindowTitle(st.documentName + QStringLiteral("  -  ") + st.versionTitle);
}

// ------------------------------------------------------------------ printing

// The printer settings of the document commands: what the page set-up and the print
// dialog chose, kept for the next use.
class PrinterSettings : public QObject {
public:
    explicit PrinterSettings(QObject *parent) : QObject(parent), printer(QPrinter::HighResolution)
    {
        setObjectName(QStringLiteral("PrinterSettings"));
        // Paper 297.1 x 210 mm, 25 mm margins, as the page set-up first shows.
        QPageLayout layout(QPageSize(QSizeF(297.1, 210.0), QPageSize::Millimeter, QString(),
                                     QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF(25, 25, 25, 25), QPageLayout::Millimeter,
                           QMarginsF(0, 0, 0, 0));
        printer.setPageLayout(layout);
    }
    QPrinter printer;
};

PrinterSettings &PrinterSettingsOf(DocumentCommands &f)
{
    auto *s = f.findChild<PrinterSettings *>(QStringLiteral("PrinterSettings"), Qt::FindDirectChildrenOnly);
    if (!s)
        s = new PrinterSettings(&f);
    return *s;
}

// The pane's font in points, so that it keeps its size on the printer.
QFont PrintFont(QWidget *pane)
{
    QFont font = pane->font();
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / pane->logicalDpiY());
    return font;
}

// Lays `text` out over the whole printable area of the printer's page, as
// many pages as it needs. Returns false when the printer could not start.
bool PrintText(QPrinter &printer, const QString &title, const QString &text, const QFont &font,
               const QColor &colour)
{
    printer.setDocName(title);
    printer.setFullPage(false);
    // The page set-up's margins are kept for the dialog, not used on paper.
    const QPageLayout chosen = printer.pageLayout();
    QPageLayout whole = chosen;
    whole.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    whole.setMargins(QMarginsF(0, 0, 0, 0));
    printer.setPageLayout(whole);

    QPainter painter;
    bool ok = painter.begin(&printer);
    if (ok) {
        QTextDocument doc;
        doc.documentLayout()->setPaintDevice(&printer);
        doc.setDocumentMargin(0);
        doc.setDefaultFont(font);
        QTextCharFormat format;
        format.setFont(font);
        format.setForeground(colour);
        QTextCursor(&doc).insertText(text, format);
        const QRectF area = printer.pageRect(QPrinter::DevicePixel);
        const QSizeF page(area.width(), area.height());
        doc.setPageSize(page);
        const int pages = doc.pageCount();
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                printer.newPage();
            painter.save();
            painter.translate(0, -i * page.height());
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.clip = QRectF(0, i * page.height(), page.width(), page.height());
            ctx.palette.setColor(QPalette::Text, colour);
            painter.setClipRect(ctx.clip);
            doc.documentLayout()->draw(&painter, ctx);
            painter.restore();
        }
        ok = painter.end();
    }
    printer.setPageLayout(chosen);
    return ok;
}

// The reason a print job could not start: for a print file the system's
// message for it, otherwise the printer's state.
QString PrintFailure(QPrinter &printer)
{
    if (!printer.outputFileName().isEmpty()) {
        QFile file(printer.outputFileName());
        const bool existed = file.exists();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return file.errorString();
        file.close();
        if (!existed)
            file.remove();  // only asked, not meant to be made
    }
    return QStringLiteral("Errore di stampa");
}

// Why the print file chosen in the print dialog cannot be printed to when it
// is there but is no regular file (the printer would wait for ever for the
// reader of a named pipe); empty for a file, a new name or no print file.
QString PrintFileRefusal(const QPrinter &printer)
{
    const QString name = printer.outputFileName();
    struct stat st {};
    if (name.isEmpty() || ::stat(QFile::encodeName(name).constData(), &st) != 0)
        return {};
    const FileKind kind = KindOfMode(st.st_mode);
    if (kind == FileKind::Regular)
        return {};
    return QStringLiteral("Impossibile stampare su ") + name + QStringLiteral(": ") +
           QString::fromStdString(NotRegularFileText(kind)) + u'.';
}

// The print file's characters per line and lines per page. A count below 1
// cannot cut a line: it is refused like a text that is no number, and
// nothing is written.
std::optional<std::pair<int, int>> PrintCounts(DocumentCommands &f)
{
    const AppState &st = f.state();
    const auto chars = docs::ParseWholeNumber(st.charsPerLine.toStdU16String());
    if (!chars || *chars < 1) {
        f.dialogs().message(f.window, QStringLiteral("N. caratteri per riga - valore non valido"));
        return std::nullopt;
    }
    const auto lines = docs::ParseWholeNumber(st.linesPerPage.toStdU16String());
    if (!lines) {
        f.dialogs().message(f.window, QStringLiteral("N. righe per pagina - valore non valido"));
        return std::nullopt;
    }
    return std::pair<int, int>(*chars, *lines);
}

// ------------------------------------------------------------------ find and replace

FindDialog *findDialog(DocumentCommands &f) { return f.window->findChild<FindDialog *>(QStringLiteral("findDialog")); }
ReplaceDialog *replaceDialog(DocumentCommands &f)
{
    return f.window->findChild<ReplaceDialog *>(QStringLiteral("replaceDialog"));
}

// The pane takes the keyboard focus: its window comes forward, the dialog
// stays open beside it.
void FocusPane(DocumentCommands &f, int window)
{
    f.window->activateWindow();
    PaneWidget(f, window)->setFocus();
}

void ShowBeside(DocumentCommands &f, QDialog *dialog)
{
    dialog->move(f.window->frameGeometry().topLeft() + QPoint(50, 50));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// Find next in the active pane: from the end of its selection, or from the
// beginning when nothing is selected. `closingQuote` ends the not-found
// message with a second quotation mark.
void FindNext(DocumentCommands &f, const QString &search, const docs::SearchOptions &options, bool closingQuote)
{
    const int w = f.state().activeWindow;
    QTextCursor c = PaneCursor(f, w);
    const int start = c.hasSelection() ? c.selectionEnd() : 0;
    auto p = docs::FindInPane(RawText(PaneDocument(f, w)).toStdU16String(), search.toStdU16String(),
                              std::size_t(start), options);
    if (!p) {
        f.dialogs().message(f.window, QStringLiteral("Testo non trovato \"") + search +
                                    (closingQuote ? QStringLiteral("\"") : QString()));
        return;
    }
    FocusPane(f, w);
    c.setPosition(int(*p));
    c.setPosition(int(*p) + int(search.size()), QTextCursor::KeepAnchor);
    SetPaneCursor(f, w, c);
}

void findFromFindDialog(DocumentCommands &f)
{
    FindDialog *d = findDialog(f);
    // The direction the dialog offers is not used: every search runs forward.
    FindNext(f, d->findText(), {d->matchCase(), d->wholeWord(), d->ignoreMarks()}, false);
}

void findFromReplaceDialog(DocumentCommands &f)
{
    ReplaceDialog *d = replaceDialog(f);
    FindNext(f, d->findText(), {d->matchCase(), d->wholeWord(), d->ignoreMarks()}, f.state().activeWindow == 2);
}

// Replace and replace all alike: a selection is replaced by the replace text;
// without one every occurrence is, and the count is reported.
void replaceFromDialog(DocumentCommands &f)
{
    ReplaceDialog *d = replaceDialog(f);
    const int w = f.state().activeWindow;
    const QString replacement = d->replaceText();
    QTextCursor c = PaneCursor(f, w);
    // A replacement, as a paste, never makes a paragraph longer than the panes
    // take; one already longer (grown key by key) may still be shortened.
    if (c.hasSelection()) {
        const qsizetype longest = ParagraphTooLongAfterInsert(c, replacement);
        const QTextDocument *doc = c.document();
        if (longest > std::max(doc->findBlock(c.selectionStart()).length(), doc->findBlock(c.selectionEnd()).length()) - 1) {
            f.dialogs().message(f.window, ReplacedParagraphTooLongText(longest));
            return;
        }
        c.insertText(replacement);
        SetPaneCursor(f, w, c);
        return;
    }
    const docs::SearchOptions options{d->matchCase(), d->wholeWord(), d->ignoreMarks()};
    const QString search = d->findText();
    const std::u16string text = RawText(PaneDocument(f, w)).toStdU16String();
    const docs::ReplaceAllResult r =
        docs::ReplaceAllInPane(text, search.toStdU16String(), replacement.toStdU16String(), options);
    if (r.count > 0 && replacement.size() > search.size()) {
        const ParagraphLength longest = LongestParagraph(r.text);
        if (longest.length > MaxParagraphLength && longest.length > LongestParagraph(text).length) {
            f.dialogs().message(f.window, ReplacedParagraphTooLongText(longest.length));
            return;
        }
    }
    // Each replacement made in the pane itself, so that the rest of the text
    // keeps its formatting.
    QTextCursor edit(PaneDocument(f, w));
    edit.beginEditBlock();
    for (std::size_t p : r.replacedAt) {
        edit.setPosition(int(p));
        edit.setPosition(int(p) + int(search.size()), QTextCursor::KeepAnchor);
        edit.insertText(replacement);
    }
    edit.endEditBlock();
    if (r.count > 0) {
        FocusPane(f, w);
        QTextCursor caret = PaneCursor(f, w);
        caret.setPosition(int(r.caret));
        SetPaneCursor(f, w, caret);
    }
    const int count = r.count;
    f.dialogs().message(f.window, QStringLiteral("Sostituite n.") + QString::number(count) +
                                QStringLiteral(" ricorrenze"));
}

}  // namespace

// ====================================================================== files

DocumentCommands::DocumentCommands(QWidget *window, UnicodePane *unicodePane, SixDotPane *sixDotPane,
                                   AppState &state, DialogService &dialogs, DocumentHost &host, QObject *parent)
    : QObject(parent), window(window), unicodePane(unicodePane), sixDotPane(sixDotPane), st(state),
      dialogs_(dialogs), host_(host)
{
}

DialogService::Answer DocumentCommands::askToSaveChanges() { return AskChangedText(*this, false); }

void DocumentCommands::rememberDiskFile(const QString &path, const docs::FileStamp &stamp)
{
    diskFilePath_ = path;
    diskFileStamp_ = stamp;
}

void DocumentCommands::forgetDiskFile()
{
    diskFilePath_.clear();
    diskFileStamp_ = {};
}

const punctilla::docs::FileStamp *DocumentCommands::diskFileStamp(const QString &path) const
{
    return diskFileStamp_.known && path == diskFilePath_ ? &diskFileStamp_ : nullptr;
}

void DocumentCommands::tell(const QString &text)
{
    if (speaker)
        speaker->speak(text);
    dialogs_.message(window, text);
}

void DocumentCommands::fileNew()
{
    if (AskChangedText(*this, st.activeWindow == 2) == DialogService::Cancel)
        return;
    EmptyPane(*this, st.activeWindow);
    SetUnchanged(*this, st.activeWindow);
    st.documentPath.clear();
    st.documentName.clear();
    forgetDiskFile();
    window->setWindowTitle(QStringLiteral("senza nome  -  ") + st.versionTitle);
}

void DocumentCommands::fileOpen()
{
    if (askToSaveChanges() == DialogService::Cancel)
        return;
    const QString path = dialogs_.openFileName(window, st.dataDirectory, OpenFilter(st.activeWindow));
    if (path.isEmpty())
        return;
    loadDocument(path);
}

void DocumentCommands::openFile(const QString &path)
{
    if (askToSaveChanges() == DialogService::Cancel)
        return;
    loadDocument(path);
}

void DocumentCommands::loadDocument(const QString &path)
{
    if (docs::ClassroomFormatOf(LocalPath(path)) != docs::ClassroomFormat::None) {
        importClassroomFile(path);
        return;
    }
    // A paragraph too long for the panes is refused before the file is read:
    // a book in one line is answered from its first blocks.
    if (const std::size_t line = docs::FirstParagraphLongerThanInFile(LocalPath(path), MaxParagraphLength)) {
        dialogs_.message(window, DocumentParagraphTooLongText(path, {qsizetype(line), 0}));
        return;
    }
    docs::DocumentContent doc;
    docs::FileStamp stamp;
    docs::FileResult r = docs::ReadDocumentFile(LocalPath(path), doc, &stamp);
    if (!r.ok) {
        ReportOpenFailure(*this, path, r);
        return;
    }
    // What a save killed half-way left beside the documents of that folder.
    docs::RemoveStaleTemporaries(LocalPath(QFileInfo(path).absolutePath()));
    // One the scan did not look into (a rich-text file) is refused before it
    // reaches them.
    if (const ParagraphLength longest = LongestParagraph(doc.text); longest.length > MaxParagraphLength) {
        dialogs_.message(window, DocumentParagraphTooLongText(path, longest));
        return;
    }

    if (doc.isUnicodeDocument && st.activeWindow == 1) {
        LoadInto(*this, 1, path, doc.text, stamp);
    } else if (!doc.isUnicodeDocument && st.activeWindow == 2) {
        LoadInto(*this, 2, path, doc.text, stamp);
    } else if (doc.isUnicodeDocument) {
        const QString a = QStringLiteral("Il file che si stà leggendo è in formato Braille 8 punti") + kLineBreak +
                          QStringLiteral("mentre la finestra attiva è Braille 6 punti") + kLineBreak +
                          QStringLiteral(" Attivo finestra Braille 8 punti ? ");
        if (dialogs_.question(window, a, true) == DialogService::Yes) {
            host_.activateUnicodePane();
            if (st.language == 0)
                host_.useGreek();
            LoadInto(*this, 1, path, doc.text, stamp);
        }
    } else {
        const QString b = QStringLiteral("Il file che si stà leggendo non è in formato Braille 8 punti") + kLineBreak +
                          QStringLiteral("mentre la finestra attiva è Braille 8 punti") + kLineBreak +
                          QStringLiteral(" Attivo finestra Braille 6 punti ? ");
        switch (dialogs_.question(window, b, true)) {
        case DialogService::Yes:
            host_.activateSixDotPane();
            LoadInto(*this, 2, path, doc.text, stamp);
            break;
        case DialogService::No:
            host_.useItalian();
            EmptyPane(*this, 1);
            EmptyPane(*this, 2);
            LoadInto(*this, 1, path, doc.text, stamp);
            break;
        case DialogService::Cancel:
            break;
        }
    }
    SetUnchanged(*this, 1);
    SetUnchanged(*this, 2);
}

// A teacher's file becomes a new document of the Unicode pane that belongs to
// no file: Save asks for a name, so nothing is ever written over the
// teacher's file in the program's own form.
void DocumentCommands::importClassroomFile(const QString &path)
{
    const ClassroomImporter::Result r = classroomImporter.import(path, window);
    if (r.status == ClassroomImporter::Result::Refused)
        tell(r.message);
    if (r.status != ClassroomImporter::Result::Done)
        return;
    const std::u16string text = r.text.toStdU16String();
    if (const ParagraphLength longest = LongestParagraph(text); longest.length > MaxParagraphLength) {
        dialogs_.message(window, DocumentParagraphTooLongText(path, longest));
        return;
    }
    if (st.activeWindow != 1)
        host_.activateUnicodePane();
    EmptyPane(*this, 1);
    st.documentPath.clear();
    st.documentName.clear();
    forgetDiskFile();
    PutText(*this, 1, text);
    window->setWindowTitle(QStringLiteral("senza nome (da ") + QFileInfo(path).fileName() + QStringLiteral(")  -  ") +
                           st.versionTitle);
    SetUnchanged(*this, 1);
    SetUnchanged(*this, 2);
}

bool DocumentCommands::fileSave() { return Save(*this); }

bool DocumentCommands::fileSaveAs() { return SaveAs(*this); }

// ====================================================================== HTML page

void DocumentCommands::fileSaveAsHtml()
{
    if (st.activeWindow == 2)
        return;
    const QString path = dialogs_.saveFileName(window, st.dataDirectory,
                                               QStringLiteral("Files html (*.htm) (*.html)"),
                                               QStringLiteral("html"));
    if (path.isEmpty())
        return;
    WaitCursor wait(st);
    if (!AskOverwrite(*this, path))
        return;
    const std::u16string page =
        docs::BuildHtmlExport(QFileInfo(path).fileName().toStdU16String(), ToRows(PaneRows(unicodePane)));
    docs::FileResult r = docs::WriteHtmlPage(LocalPath(path), page);
    if (!r.ok)
        ReportSaveFailure(*this, path, r);
}

// ====================================================================== ODT document

void DocumentCommands::fileExportOdt()
{
    if (st.activeWindow == 2)
        return;
    const QString path = dialogs_.saveFileName(window, st.dataDirectory,
                                               QStringLiteral("Documenti ODT (*.odt)  (*.odt)"), QStringLiteral("odt"));
    if (path.isEmpty() || !AskOverwrite(*this, path))
        return;
    WaitCursor wait(st);
    const QString text = unicodePane->toPlainText();
    docs::FileResult r = WriteOdtDocument(path, text, GreekDocumentFont(unicodePane->font(), text));
    if (!r.ok)
        ReportSaveFailure(*this, path, r);
}

// ====================================================================== printing

void DocumentCommands::filePageSetup()
{
    dialogs_.pageSetupDialog(window, PrinterSettingsOf(*this).printer);
}

void DocumentCommands::filePrint()
{
    int w = 0;
    if (st.activeWindow == 1 && !unicodePane->toPlainText().isEmpty())
        w = 1;
    else if (!sixDotPane->toPlainText().isEmpty())
        w = 2;
    if (w == 0)
        return;
    const QString question = QStringLiteral("Confermi stampa ") + st.documentName + kLineBreak +
                             (w == 1 ? QStringLiteral(" da finestra Braille 8 punti?")
                                     : QStringLiteral(" da finestra Braille 6 punti?"));
    if (dialogs_.question(window, question, false) != DialogService::Yes)
        return;
    QPrinter &printer = PrinterSettingsOf(*this).printer;
    if (!dialogs_.printDialog(window, printer))
        return;
    if (const QString refusal = PrintFileRefusal(printer); !refusal.isEmpty()) {
        tell(refusal);
        return;
    }
    QWidget *pane = PaneWidget(*this, w);
    const QString text = st.documentName + QStringLiteral("\n\n") + PaneText(*this, w);
    if (!PrintText(printer, st.documentName, text, PrintFont(pane), pane->palette().color(QPalette::Text)))
        dialogs_.message(window, PrintFailure(printer));
}

void DocumentCommands::filePrintBrailleFile()
{
    const QString path = dialogs_.saveFileName(window, st.dataDirectory,
                                               QStringLiteral("Files stampa (*.prt)  (*.prt)"),
                                               QStringLiteral("prt"));
    if (path.isEmpty() || !AskOverwrite(*this, path))
        return;
    const auto counts = PrintCounts(*this);
    if (!counts)
        return;
    const std::vector<std::u16string> lines =
        docs::BuildBraillePrintLines(ToRows(PaneRows(sixDotPane)), counts->first, counts->second);
    if (!AcceptLosses(*this, lines))
        return;
    docs::FileResult r = docs::WriteBraillePrintFile(LocalPath(path), lines);
    if (!r.ok)
        ReportSaveFailure(*this, path, r);
}

void DocumentCommands::fileExportBrf() { exportBrailleFile(false); }

void DocumentCommands::fileExportPef() { exportBrailleFile(true); }

void DocumentCommands::exportBrailleFile(bool pef)
{
    if (!braille6)
        return;
    const QString path = dialogs_.saveFileName(
        window, st.dataDirectory,
        pef ? QStringLiteral("Files PEF (*.pef)  (*.pef)") : QStringLiteral("Files BRF (*.brf)  (*.brf)"),
        pef ? QStringLiteral("pef") : QStringLiteral("brf"));
    if (path.isEmpty() || !AskOverwrite(*this, path))
        return;
    const auto counts = PrintCounts(*this);
    if (!counts)
        return;
    const std::u16string text = JoinLines(ToRows(PaneRows(sixDotPane)));
    const QString title = QFileInfo(st.documentName.isEmpty() ? path : st.documentName).completeBaseName();
    const docs::BrailleFile file =
        pef ? docs::BuildPefFile(text, *braille6, counts->first, counts->second, {title.toStdString(), {}, {}})
            : docs::BuildBrfFile(text, *braille6, counts->first, counts->second);
    docs::FileResult r = docs::WriteFileAtomically(LocalPath(path), file.bytes);
    if (!r.ok) {
        ReportSaveFailure(*this, path, r);
        return;
    }
    const std::u16string missing = docs::MissingCellsMessage(file);
    if (!missing.empty())
        dialogs_.message(window, QString::fromStdU16String(missing));
}

// ====================================================================== find and replace

void DocumentCommands::editFind()
{
    FindDialog *d = findDialog(*this);
    if (!d) {
        d = new FindDialog(window);
        if (searchFieldTyping)
            d->FindEdit->installEventFilter(searchFieldTyping);
        connect(d, &FindDialog::findNext, this, [this] { findFromFindDialog(*this); });
    }
    ShowBeside(*this, d);
}

void DocumentCommands::editReplace()
{
    ReplaceDialog *d = replaceDialog(*this);
    if (!d) {
        d = new ReplaceDialog(window);
        if (searchFieldTyping) {
            d->FindEdit->installEventFilter(searchFieldTyping);
            d->ReplaceEdit->installEventFilter(searchFieldTyping);
        }
        connect(d, &ReplaceDialog::findNext, this, [this] { findFromReplaceDialog(*this); });
        connect(d, &ReplaceDialog::replace, this, [this] { replaceFromDialog(*this); });
    }
    ShowBeside(*this, d);
}
