// Teachers' files through their converters, and the ODT export.

#include "docs/gui/ClassroomFiles.h"

#include "docs/AtomicFile.h"
#include "docs/ClassroomImport.h"
#include "docs/DocumentFiles.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QRawFont>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTimer>
#include <QVariant>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace docs = punctilla::docs;

namespace {

QString FromU16(const std::u16string &text) { return QString::fromStdU16String(text); }

// A page read for its text alone: pictures, style sheets and anything else
// it names are not loaded.
class TextOnlyDocument : public QTextDocument {
protected:
    // Every resource request gets an empty value, so images or style sheets that a page names are
    // never fetched.
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// How one run of a converter ended.
struct RunOutcome {
    // Failed is the default; a run counts as Finished only when Run sets it so explicitly.
    enum Kind { Finished, Failed, TimedOut, Cancelled } kind = Failed;
    QByteArray output;  // standard output
    QString reason;     // Failed: why, as the converter said it
};

// The last line the converter wrote on its standard error, or its exit status.
QString FailureReason(const QProcess &process, const QByteArray &errors)
{
    // A program that could not start is reported by its file name alone.
    if (process.error() == QProcess::FailedToStart)
        return QStringLiteral("il programma %1 non parte").arg(QFileInfo(process.program()).fileName());
    const QList<QByteArray> lines = errors.trimmed().split('\n');
    // Scans from the last line backwards, and the first non-empty line that is neither a warning
    // nor indented wins, cut to 300 characters. For example, "x\n[WARNING] y" gives "x".
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = QString::fromUtf8(it->trimmed());
        // pandoc's warnings about its own data files say nothing of the file.
        if (!line.isEmpty() && !line.startsWith(QLatin1String("[WARNING]")) && !line.startsWith(QLatin1Char(' ')))
            return line.left(300);
    }
    // Reached when every line was empty, a warning or indented.
    return QStringLiteral("il programma %1 si è fermato con il codice %2")
        .arg(QFileInfo(process.program()).fileName())
        .arg(process.exitCode());
}

// Runs `program` in its own process group (so that whatever it starts ends
// with it) until it ends, the time bound passes or the user stops it; the
// event loop runs meanwhile.
RunOutcome Run(const QString &program, const QStringList &arguments, const QString &workFolder, int timeLimitMs,
               QProgressDialog &progress)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The converter's own settings and temporary files stay in the run's folder.
    environment.insert(QStringLiteral("HOME"), workFolder);
    environment.insert(QStringLiteral("TMPDIR"), workFolder);
    process.setProcessEnvironment(environment);
    // Standard input is the null device, so a converter that reads input sees end of file at once.
    process.setStandardInputFile(QProcess::nullDevice());
    // setpgid(0, 0) in the child makes its pid the group id, which the kill of -group below
    // depends on.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    RunOutcome outcome;
    QByteArray errors;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    bool timedOut = false, cancelled = false, tooLarge = false;
    // The handlers only record why the loop ended and quit it; the outcome is decided after the
    // loop from the flags.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        // Only a start failure ends the loop here; a crash still arrives through finished.
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        outcome.output += process.readAllStandardOutput();
        // Output past MaxDocumentBytes stops the run instead of growing without bound.
        if (std::size_t(outcome.output.size()) > docs::MaxDocumentBytes) {
            tooLarge = true;
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        errors += process.readAllStandardError();
        // Only the last 4096 bytes of stderr are kept, which is all FailureReason needs to find
        // the last line.
        errors = errors.right(4096);
    });
    QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });

    process.start();
    // A process that did not start has no id here, so the group kill below is skipped.
    const qint64 group = process.processId();
    bound.start(timeLimitMs);
    if (process.state() != QProcess::NotRunning)  // else it could not start
        loop.exec();
    // Whatever is still running of the converter, its children included.
    if (group > 0)
        ::kill(-pid_t(group), SIGKILL);
    // Waits up to five seconds for the killed process, so its exit status and remaining output can
    // be read.
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(5000);
    // A final read picks up output still buffered when the loop ended.
    outcome.output += process.readAllStandardOutput();
    errors += process.readAllStandardError();

    // Cancel outranks a timeout when both are flagged; output that grew too large is Failed with
    // the size message.
    if (cancelled)
        outcome.kind = RunOutcome::Cancelled;
    else if (timedOut)
        outcome.kind = RunOutcome::TimedOut;
    else if (tooLarge)
        outcome.reason = QString::fromLocal8Bit(docs::DocumentTooLargeText);
    else if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
             process.error() != QProcess::FailedToStart)
        outcome.kind = RunOutcome::Finished;
    else
        outcome.reason = FailureReason(process, errors);
    return outcome;
}

// The converter's program where it is installed; empty when it is not.
QString FindProgram(docs::Converter converter, const QStringList &folders)
{
    // Names are tried in the order ProgramNames gives, and the first one found in the folders
    // wins.
    for (const std::string &name : docs::ProgramNames(converter)) {
        const QString found = QStandardPaths::findExecutable(QString::fromStdString(name), folders);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

ClassroomImporter::Result Refused(const std::u16string &message)
{
    return {ClassroomImporter::Result::Refused, {}, FromU16(message)};
}

ClassroomImporter::Result Done(const QString &text)
{
    // The text goes through ImportedText, then CR LF becomes LF, so the result has "\n" line
    // breaks only.
    QString t = FromU16(docs::ImportedText(text.toStdU16String()));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return {ClassroomImporter::Result::Done, t, {}};
}

}  // namespace

QString HtmlPageText(const QByteArray &html)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(html);
    // An encoding Qt cannot decode falls back to UTF-8.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString page = decoder.decode(html);
    TextOnlyDocument document;
    document.setHtml(page);
    // toRawText, unlike toPlainText, leaves paragraph separators and non-breaking spaces as they
    // are.
    return document.toRawText();
}

ClassroomImporter::Result ClassroomImporter::import(const QString &path, QWidget *parent)
{
    const QString name = QFileInfo(path).fileName();
    const std::u16string name16 = name.toStdU16String();
    // The format is judged from the file name alone.
    const docs::ClassroomFormat format = docs::ClassroomFormatOf(QFile::encodeName(name).toStdString());

    std::string bytes;
    const docs::FileResult read = docs::ReadWholeFile(QFile::encodeName(path).toStdString(), bytes,
                                                      docs::MaxDocumentBytes, docs::DocumentTooLargeText);
    // Read errors and files that are too large are refused before any converter is looked for.
    if (!read.ok)
        return Refused(docs::ConversionFailedMessage(name16, QString::fromLocal8Bit(read.error.c_str()).toStdU16String()));
    // Web pages need no converter; their text is taken here.
    if (format == docs::ClassroomFormat::WebPage)
        return Done(HtmlPageText(QByteArray::fromStdString(bytes)));

    std::vector<std::pair<docs::Converter, QString>> installed;
    // Only installed converters are kept, in the order ConvertersFor gives, which is also the
    // order in which they are tried.
    for (docs::Converter c : docs::ConvertersFor(format)) {
        const QString program = FindProgram(c, converterFolders);
        if (!program.isEmpty())
            installed.emplace_back(c, program);
    }
    if (installed.empty())
        return Refused(docs::MissingConverterMessage(format, name16));

    // The run's folder, readable by this user alone, with a copy of the file.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/punctilla-conversion-XXXXXX"));
    const QString workFolder = work.path();
    const std::string folder = QFile::encodeName(workFolder).toStdString();
    // When the temporary folder could not be made, no copy is attempted and the import is refused.
    const docs::FileResult copied =
        work.isValid() ? docs::WriteFileAtomically(folder + "/" + docs::ConverterInputName(format), bytes)
                       : docs::FileResult{false, "cartella temporanea non disponibile"};
    if (!copied.ok)
        return Refused(docs::ConversionFailedMessage(name16, QString::fromLocal8Bit(copied.error.c_str()).toStdU16String()));
    // Converters read the copy on disk, so the in-memory bytes are freed before the runs.
    bytes.clear();

    const QString running = FromU16(docs::ConversionRunningText(name16));
    // A range of 0 to 0 shows a busy indicator; with a minimum duration of 0 it appears at once
    // and stays up across several converter runs.
    QProgressDialog progress(running, QStringLiteral("Annulla"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("conversionProgress"));
    progress.setWindowTitle(QStringLiteral("Punctilla"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.show();
    // The same text goes to the optional speech callback.
    if (speak)
        speak(running);

    QString reason;
    // Converters run one after another. A failure moves on to the next and keeps its reason, while
    // a cancel or a timeout ends the import at once.
    for (const auto &[converter, program] : installed) {
        const docs::ConverterCommand command = docs::CommandFor(converter, format, folder);
        QStringList arguments;
        for (const std::string &a : command.arguments)
            arguments << QString::fromStdString(a);
        RunOutcome outcome = Run(program, arguments, workFolder, timeLimitMs, progress);
        if (outcome.kind == RunOutcome::Cancelled) {
            if (speak)
                speak(FromU16(docs::ConversionCancelledText));
            return {Result::Cancelled, {}, {}};
        }
        if (outcome.kind == RunOutcome::TimedOut)
            return Refused(docs::ConversionTimedOutMessage(name16, timeLimitMs / 1000));
        // For converters that write a file instead of standard output, the output is read back
        // from that file; a read failure turns the run into Failed.
        if (outcome.kind == RunOutcome::Finished && !command.outputFile.empty()) {
            std::string text;
            const docs::FileResult r = docs::ReadWholeFile(command.outputFile, text, docs::MaxDocumentBytes,
                                                           docs::DocumentTooLargeText);
            if (r.ok)
                outcome.output = QByteArray::fromStdString(text);
            else {
                outcome.kind = RunOutcome::Failed;
                outcome.reason = QString::fromLocal8Bit(r.error.c_str());
            }
        }
        if (outcome.kind == RunOutcome::Finished) {
            const std::string_view out(outcome.output.constData(), std::size_t(outcome.output.size()));
            const QString text = FromU16(docs::DecodeConverterOutput(out));
            // HTML output is encoded as UTF-8 again and read like a web page.
            return Done(command.outputIsHtml ? HtmlPageText(text.toUtf8()) : text);
        }
        reason = outcome.reason;
    }
    // Reached only when every installed converter failed; the reason is the last one's.
    return Refused(docs::ConversionFailedMessage(name16, reason.toStdU16String()));
}

QFont GreekDocumentFont(const QFont &preferred, const QString &text)
{
    const QRawFont raw = QRawFont::fromFont(preferred);
    bool covered = raw.isValid();
    // The font counts as covering the text only when it is valid and has a glyph for every
    // character above space; spaces and control characters are not checked.
    for (const char32_t c : text.toUcs4()) {
        if (!covered)
            break;
        if (c > U' ')
            covered = raw.supportsCharacter(c);
    }
    // The family of the font file itself: a document read elsewhere knows
    // "DejaVu Sans", not what it stood for here ("Sans").
    QFont font(covered ? raw.familyName() : QStringLiteral("DejaVu Sans"));
    // The size is copied only when it is given in points; a pixel-sized font gives -1 here and
    // keeps the default size.
    if (preferred.pointSizeF() > 0)
        font.setPointSizeF(preferred.pointSizeF());
    return font;
}

docs::FileResult WriteOdtDocument(const QString &path, const QString &text, const QFont &font)
{
    QTextDocument document;
    document.setDefaultFont(font);
    QTextCharFormat characters;
    characters.setFont(font);
    // Qt's ODF writer names the font by this property alone (else "Sans").
    characters.setProperty(QTextFormat::FontFamily, font.family());
    QTextCursor cursor(&document);
    // The block's char format is set too, so empty paragraphs also carry the font.
    cursor.setBlockCharFormat(characters);
    cursor.insertText(text, characters);

    QBuffer odt;
    // The document is composed in memory first, so a failed ODF write leaves the target untouched.
    odt.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&odt, "odf");
    if (!writer.write(&document))
        return {false, "il documento ODT non si pu\u00f2 comporre"};
    // Written beside the target and renamed over it only when complete.
    return docs::WriteFileAtomically(QFile::encodeName(path).toStdString(),
                                     std::string_view(odt.data().constData(), std::size_t(odt.data().size())));
}
