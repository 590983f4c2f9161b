// A teacher's file with Greek opened as "Apri" opens it, until its text is in
// the Unicode pane (and the 6-dot pane is aligned): the whole path through
// the converter's process. The file is Iliad book 1 (611 verses, one
// paragraph each), made here by pandoc (.docx, .odt) or LibreOffice (.pdf);
// each run also checks that every character came through.
//
//   bench_import                                  every case whose tools are installed
//   bench_import --benchmark_filter=docx/pandoc   the .docx through pandoc only

#include "AppFixture.h"

#include "docs/gui/DocumentCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString Iliad()
{
    QFile f(QStringLiteral(PUNCTILLA_CORPUS_DIR "/iliad1.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

bool Run(const QString &program, const QStringList &arguments, const QString &folder)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return false;
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, arguments);
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

// The teacher's file `name`, made from the Iliad in `folder`; empty when the
// tool that makes it is missing.
QString MakeFile(const QString &folder, const QString &name)
{
    const QString text = Iliad();
    QFile txt(folder + QStringLiteral("/iliad1.txt"));
    txt.open(QIODevice::WriteOnly);
    txt.write(text.toUtf8());
    txt.close();
    const QString path = folder + u'/' + name;
    if (name.endsWith(QLatin1String(".pdf"))) {
        if (!Run(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/lo"),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                  QStringLiteral("--outdir"), folder, txt.fileName()},
                 folder))
            return {};
        QFile::rename(folder + QStringLiteral("/iliad1.pdf"), path);
        return path;
    }
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>");
    for (const QString &line : text.split(u'\n'))
        html += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>\n");
    QFile page(folder + QStringLiteral("/iliad1.html"));
    page.open(QIODevice::WriteOnly);
    page.write((html + QStringLiteral("</body></html>")).toUtf8());
    page.close();
    return Run(QStringLiteral("pandoc"), {page.fileName(), QStringLiteral("-o"), path}, folder) ? path : QString();
}

void openTeachersFile(benchmark::State &state, const char *fileName, const char *converter)
{
    QTemporaryDir folder, converters;
    const QString path = MakeFile(folder.path(), QString::fromLatin1(fileName));
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(converter));
    if (path.isEmpty() || program.isEmpty()) {
        state.SkipWithError("a converter is not installed");
        return;
    }
    QFile::link(program, converters.path() + u'/' + QString::fromLatin1(converter));
    // Printed lines of a PDF are its verses; every other file has them as paragraphs.
    const QString expected = Iliad();
    AppFixture app;
    app.show();
    app.form().documents().classroomImporter.converterFolders = {converters.path()};
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        app.program->openFile(path);
        QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (app.unicodeText() != expected || !app.dialogs.messages.isEmpty()) {
            state.SkipWithError("the text differs from the source");
            return;
        }
        app.form().unicodePane->clear();
    }
}

}  // namespace

BENCHMARK_CAPTURE(openTeachersFile, docx/pandoc, "iliad1.docx", "pandoc")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(openTeachersFile, odt/pandoc, "iliad1.odt", "pandoc")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(openTeachersFile, docx/libreoffice, "iliad1.docx", "soffice")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(openTeachersFile, pdf/pdftotext, "iliad1.pdf", "pdftotext")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
