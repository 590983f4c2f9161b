#pragma once
// The document commands of the main window: new, open, save, save as, HTML
// export, printing, the braille print file, find and replace. They work on
// the two panes, the session state and the dialog service they are given;
// what they need of the window beyond that is the DocumentHost.

#include <QObject>
#include <QString>

#include "docs/AtomicFile.h"
#include "docs/gui/ClassroomFiles.h"
#include "editor/DialogService.h"
#include "editor/Speaker.h"

class QWidget;
struct BrailleTable;
struct CharacterTables;
class UnicodePane;
class SixDotPane;
struct AppState;

// The window operations a document command may start: opening a file of the
// other kind switches the active pane or the language.
class DocumentHost {
public:
    virtual ~DocumentHost() = default;
    virtual void activateUnicodePane() = 0;
    virtual void activateSixDotPane() = 0;
    virtual void useGreek() = 0;
    virtual void useItalian() = 0;
};

class DocumentCommands : public QObject {
    Q_OBJECT
public:
    // window: parent of the dialogs, holder of the caption.
    DocumentCommands(QWidget *window, UnicodePane *unicodePane, SixDotPane *sixDotPane, AppState &state,
                     DialogService &dialogs, DocumentHost &host, QObject *parent = nullptr);

    AppState &state() { return st; }
    DialogService &dialogs() { return dialogs_; }
    DocumentHost &host() { return host_; }

    QWidget *const window;
    UnicodePane *const unicodePane;
    SixDotPane *const sixDotPane;
    // What the commands say beside their boxes (none: boxes only).
    Speaker *speaker = nullptr;
    // A message the user must not miss: spoken, then shown in a box.
    void tell(const QString &text);

    // Event filter of the search and replace fields that types into them as
    // into the active pane (set by whoever wires typing in; none = plain fields).
    QObject *searchFieldTyping = nullptr;

    void fileNew();
    void fileOpen();
    // Opens `path` as "Apri" opens the file chosen in its dialog (a file
    // named on the command line, for example).
    void openFile(const QString &path);
    // Save and Save As return true when the active pane was written to a file.
    bool fileSave();
    bool fileSaveAs();
    DialogService::Answer askToSaveChanges();  // Cancel ends the command; "nothing asked" = No
    void fileSaveAsHtml();
    // The Unicode pane as an ODT document, for word processors.
    void fileExportOdt();
    void filePageSetup();
    void filePrint();
    void filePrintBrailleFile();
    // Braille files for embossers, cut as the print file is.
    void fileExportBrf();
    void fileExportPef();

    // What the document's file was when it was last read or written (its
    // path and stamp): Save asks before writing over changes made since by
    // someone else. diskFileStamp gives none for another path.
    void rememberDiskFile(const QString &path, const punctilla::docs::FileStamp &stamp);
    void forgetDiskFile();
    const punctilla::docs::FileStamp *diskFileStamp(const QString &path) const;
    QString diskFilePath() const { return diskFilePath_; }

    // Opens teachers' files (web pages, .docx, .odt, .doc, .pdf) as new documents.
    ClassroomImporter classroomImporter;

    // The chord table whose cells the braille files emboss.
    const BrailleTable *braille6 = nullptr;
    // The tables the panes convert with: saving the 6-dot text says which
    // rows of the Unicode pane it would not give back.
    const CharacterTables *tables = nullptr;
    void editFind();
    void editReplace();

private:
    void loadDocument(const QString &path);
    void importClassroomFile(const QString &path);
    void exportBrailleFile(bool pef);

    AppState &st;
    DialogService &dialogs_;
    DocumentHost &host_;
    QString diskFilePath_;
    punctilla::docs::FileStamp diskFileStamp_;
};
