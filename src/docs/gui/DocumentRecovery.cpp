/*
 * Keeps the unsaved text of both panes in this window's recovery slot through a background writer,
 * and at start offers back the records that ended windows left. Each edit starts a single-shot
 * timer; its timeout, and any change of a document's modified flag, call keepNow, which builds
 * currentState and posts it to the writer, where an empty state asks for removal. The writer's
 * callback stores the outcome in lastWriteOk_ and queues reportFailure back onto this object's
 * thread. keepBeforeExit, discard and filePath wait for the writer, and offerLeftWork claims the
 * left records and hands a chosen one to recover.
 */
#include "docs/gui/DocumentRecovery.h"

#include "docs/RecoveryWriter.h"
#include "docs/gui/DocumentCommands.h"
#include "editor/AppState.h"
#include "editor/Panes.h"
#include "editor/TextPatch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextDocument>

namespace docs = punctilla::docs;

namespace {

// The start of a text as the question quotes it: its first words, on one line.
QString Opening(const QString &text)
{
    // Texts of 60 characters or fewer come back whole with no ellipsis; for a 100-character text
    // whose last space within the first 60 is at 45, the result is 45 characters plus the
    // ellipsis, while a last space at 20 (not past 30) keeps the cut in mid-word.
    constexpr int kLength = 60;
    QString opening = text.simplified();
    if (opening.size() > kLength) {
        opening.truncate(kLength);
        const qsizetype space = opening.lastIndexOf(u' ');
        if (space > kLength / 2)
            opening.truncate(space);
        opening += QStringLiteral("…");
    }
    return opening;
}

QString When(qint64 savedAt)
{
    // savedAt is seconds since the epoch, shown in local time with Italian month names whatever
    // the system locale.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(savedAt);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    return QStringLiteral("il ") + italian.toString(time.date(), QStringLiteral("d MMMM yyyy")) +
           QStringLiteral(" alle ") + italian.toString(time.time(), QStringLiteral("H:mm"));
}

QString RecoveryQuestion(const docs::RecoveryRecord &r)
{
    const QString path = QString::fromStdU16String(r.documentPath);
    const QString name = path.isEmpty() ? QStringLiteral("senza nome") : path;
    // An activeWindow of 2 quotes the 6-dot pane and any other value the Unicode pane; when the
    // quoted pane is empty the other pane's text is quoted instead.
    const docs::RecoveryRecord::Pane &active = r.activeWindow == 2 ? r.sixDot : r.unicode;
    const QString text = QString::fromStdU16String(active.text.empty() ? (r.activeWindow == 2 ? r.unicode.text
                                                                                               : r.sixDot.text)
                                                                       : active.text);
    return QStringLiteral("Punctilla si è chiuso ") + When(r.savedAt) +
           QStringLiteral(" senza salvare il testo di ") + name + QStringLiteral(".\nIl testo inizia con: ") +
           Opening(text) + QStringLiteral("\nRecuperarlo ?\nSì: lo riapre. No: lo elimina. Annulla: lo conserva per "
                                          "il prossimo avvio.");
}

}  // namespace

DocumentRecovery::DocumentRecovery(DocumentCommands &documents, const QString &folder, qint64 processId,
                                   QObject *parent)
    : QObject(parent), documents_(documents), folder_(folder),
      slot_(std::make_unique<docs::RecoverySlot>(QFile::encodeName(folder).toStdString(), processId))
{
    // The callback may run on the writer's thread, so it only stores into the atomic flag and
    // queues the report onto this object's thread.
    writer_ = std::make_unique<docs::RecoveryWriter>(*slot_, [this](const docs::FileResult &r) {
        lastWriteOk_ = r.ok;
        if (r.ok)
            return;
        const QString reason = QString::fromStdString(r.error);
        QMetaObject::invokeMethod(this, [this, reason] { reportFailure(reason); }, Qt::QueuedConnection);
    });
    // Single-shot: changed starts it only when idle, so a burst of edits gives one write per
    // interval.
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, &DocumentRecovery::keepNow);
    for (QTextDocument *doc : {documents_.unicodePane->document(), documents_.sixDotPane->document()}) {
        connect(doc, &QTextDocument::contentsChanged, this, &DocumentRecovery::changed);
        // Saved, emptied by "Nuovo", replaced by "Apri": kept (or removed) at
        // once, when the command is over (the other pane follows after).
        connect(doc, &QTextDocument::modificationChanged, this, &DocumentRecovery::keepNow, Qt::QueuedConnection);
    }
}

DocumentRecovery::~DocumentRecovery()
{
    // The writer finishes what it was given before the slot goes.
    writer_.reset();
}

void DocumentRecovery::changed()
{
    // Not restarted by later changes: while the user types, the file follows
    // every two seconds.
    if (!timer_.isActive())
        timer_.start();
}

std::optional<docs::RecoveryRecord> DocumentRecovery::currentState()
{
    const AppState &st = documents_.state();
    // Each pane is kept with its text, its modified flag and its caret.
    auto pane = [](QTextDocument *doc, int caret) {
        return docs::RecoveryRecord::Pane{DocumentText(doc).toStdU16String(), doc->isModified(), caret};
    };
    docs::RecoveryRecord r;
    r.unicode = pane(documents_.unicodePane->document(), caretOf(documents_.unicodePane));
    r.sixDot = pane(documents_.sixDotPane->document(), caretOf(documents_.sixDotPane));
    const auto unsaved = [](const docs::RecoveryRecord::Pane &p) { return p.modified && !p.text.empty(); };
    // A pane counts only when it is both modified and non-empty: a modified but emptied Unicode
    // pane beside an unmodified 6-dot pane gives nothing, so keepNow posts a removal.
    if (!unsaved(r.unicode) && !unsaved(r.sixDot))
        return std::nullopt;
    r.processId = QCoreApplication::applicationPid();
    r.savedAt = QDateTime::currentSecsSinceEpoch();
    r.documentPath = st.documentPath.toStdU16String();
    // A stamp is kept only when one is remembered for this very path, so Save can still compare
    // after recovery.
    if (const docs::FileStamp *stamp = documents_.diskFileStamp(st.documentPath))
        r.documentStamp = *stamp;
    // Stored values are narrowed to 1 or 2 for the pane and 0 or 1 for the language; any nonzero
    // language becomes 1.
    r.activeWindow = st.activeWindow == 2 ? 2 : 1;
    r.language = st.language == 0 ? 0 : 1;
    return r;
}

void DocumentRecovery::keepNow()
{
    // Stopping the timer keeps a pending timeout from posting the same state again.
    timer_.stop();
    writer_->Post(currentState());
}

void DocumentRecovery::keepBeforeExit()
{
    keepNow();
    writer_->Wait();
}

void DocumentRecovery::discard()
{
    timer_.stop();
    // An empty state removes the file even when unsaved text is still in the panes.
    writer_->Post(std::nullopt);
    writer_->Wait();
}

QString DocumentRecovery::filePath() const
{
    // Waiting first makes the path reflect every write posted so far.
    writer_->Wait();
    return QFile::decodeName(QByteArray::fromStdString(slot_->path()));
}

void DocumentRecovery::reportFailure(const QString &reason)
{
    // Said once: the window goes on, the user saves.
    if (failureReported_)
        return;
    // The flag is set before the message, so failures queued while its box is open are not told
    // again.
    failureReported_ = true;
    documents_.tell(QStringLiteral("Impossibile scrivere il file di ripristino nella cartella ") + folder_ +
                    QStringLiteral(": ") + reason +
                    QStringLiteral(".\nIl testo non salvato non è protetto da una chiusura improvvisa: "
                                   "salvarlo spesso."));
}

void DocumentRecovery::offerLeftWork()
{
    std::vector<docs::ClaimedRecovery> left = docs::ClaimLeftRecoveries(QFile::encodeName(folder_).toStdString());
    for (docs::ClaimedRecovery &claim : left) {
        const QString question = RecoveryQuestion(claim.record());
        // The question is spoken before the box opens.
        if (documents_.speaker)
            documents_.speaker->speak(question);
        switch (documents_.dialogs().question(documents_.window, question, true)) {
        case DialogService::Yes:
            recover(claim.record());
            // This window's own file holds the text before the old one goes.
            keepBeforeExit();
            if (lastWriteOk_)
                claim.Discard();
            // The others wait for a later start.
            return;
        // No deletes the old record; Cancel lets it go unclaimed for a later start.
        case DialogService::No: claim.Discard(); break;
        case DialogService::Cancel: claim.Release(); break;
        }
    }
}

void DocumentRecovery::recover(const docs::RecoveryRecord &r)
{
    AppState &st = documents_.state();
    DocumentHost &host = documents_.host();
    // The host is asked to switch only when the record's pane differs from the current one.
    if (r.activeWindow == 2 && st.activeWindow != 2)
        host.activateSixDotPane();
    else if (r.activeWindow == 1 && st.activeWindow != 1)
        host.activateUnicodePane();
    // The language is applied only when the record's active pane is the Unicode pane.
    if (r.activeWindow == 1 && r.language == 0 && st.language != 0)
        host.useItalian();
    else if (r.activeWindow == 1 && r.language == 1 && st.language == 0)
        host.useGreek();

    // The active pane first (the other follows it as when typed), then the
    // other pane as it was, which need not be the plain conversion.
    const QString unicodeText = QString::fromStdU16String(r.unicode.text);
    const QString sixDotText = QString::fromStdU16String(r.sixDot.text);
    // A pane is refilled only when its text differs, sparing a replacement and the change reports
    // it would start.
    auto put = [](auto *pane, const QString &text) {
        if (DocumentText(pane->document()) != text)
            pane->setPlainText(text);
    };
    // The active pane is filled first, so any conversion it pushes into the other pane is then
    // overwritten by the saved text of that pane.
    if (r.activeWindow == 2) {
        put(documents_.sixDotPane, sixDotText);
        put(documents_.unicodePane, unicodeText);
    } else {
        put(documents_.unicodePane, unicodeText);
        put(documents_.sixDotPane, sixDotText);
    }
    // Carets and modified flags are set after the texts, since refilling a pane moves its caret
    // and changes its flag.
    setCaret(documents_.unicodePane, r.unicode.caret);
    setCaret(documents_.sixDotPane, r.sixDot.caret);
    documents_.unicodePane->document()->setModified(r.unicode.modified);
    documents_.sixDotPane->document()->setModified(r.sixDot.modified);

    st.documentPath = QString::fromStdU16String(r.documentPath);
    st.documentName = st.documentPath.isEmpty() ? QString() : QFileInfo(st.documentPath).fileName();
    // Without a known stamp for a non-empty path, any remembered file is forgotten so Save does
    // not compare against a stale one.
    if (r.documentStamp.known && !st.documentPath.isEmpty())
        documents_.rememberDiskFile(st.documentPath, r.documentStamp);
    else
        documents_.forgetDiskFile();
    // The caption is the document name, or "senza nome", then the version title.
    documents_.window->setWindowTitle((st.documentName.isEmpty() ? QStringLiteral("senza nome") : st.documentName) +
                                      QStringLiteral("  -  ") + st.versionTitle);
}
