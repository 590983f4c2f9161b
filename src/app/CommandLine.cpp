#include "app/CommandLine.h"

#include "app/ReadableFile.h"

#include "app/SettingsFile.h"
#include "tables/CodePage.h"
#include "tables/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

InformationRequest InformationRequestOf(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return InformationRequest::Help;
        if (a == QLatin1String("--version"))
            return InformationRequest::Version;
    }
    return InformationRequest::None;
}

QString FileArgumentOf(const QStringList &arguments)
{
    bool optionsEnded = false;
    for (const QString &a : arguments) {
        if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-"))
            return a;
    }
    return {};
}

QString HelpText()
{
    return QStringLiteral(
        "uso: punctilla [OPZIONI] [FILE...]\n"
        "Editor di greco antico per studenti ciechi: il testo in Unicode (Braille 8 punti)\n"
        "e la sua trascrizione in braille a 6 punti, con la sintesi vocale in italiano.\n"
        "\n"
        "  FILE           documento da aprire: Unicode (.8xt, UTF-16) o Braille 6 punti (.6xt)\n"
        "  -h, --help     mostra questo aiuto ed esce\n"
        "  --version      mostra la versione ed esce\n"
        "  --             gli argomenti seguenti sono nomi di file\n"
        "\n"
        "Valgono anche le opzioni di Qt, per esempio -platform offscreen.\n"
        "Tabelle e ifv.ver stanno nella cartella del programma o, nel programma installato, in\n"
        "share/punctilla/ (/usr/share/punctilla/); le impostazioni in punctilla.ini nella cartella del programma\n"
        "o, se questa non è scrivibile, in ~/.config/punctilla/.\n");
}

namespace {

// The version line of the main window's caption, from the first line of the
// program's ifv.ver.
QString VersionTitleOfProgram()
{
    const DataFolder data = FindDataFolder(QDir(QCoreApplication::applicationDirPath()).filesystemAbsolutePath());
    QFile file;
    QByteArray line;
    if (!data.writableByOthers && OpenForReading(file, QDir(data.folder).filePath(QStringLiteral("ifv.ver"))))
        line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return VersionTitle(
        QString::fromStdU16String(DecodeWindows1252(std::string_view(line.constData(), size_t(line.size())))));
}

}  // namespace

int AnswerInformationRequest(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const InformationRequest request = InformationRequestOf(arguments);
    if (request == InformationRequest::None)
        return -1;
    // A core application knows the program's folder and needs no display.
    QCoreApplication core(argc, argv);
    const QString text =
        request == InformationRequest::Help ? HelpText() : VersionTitleOfProgram() + QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
