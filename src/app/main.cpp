// Punctilla: editor of Ancient Greek for blind students.

#include "app/CommandLine.h"
#include "editor/DialogService.h"
#include "app/Program.h"

#include "EciEngine.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    // --help and --version answer without a display, before any window.
    if (const int code = AnswerInformationRequest(argc, argv); code >= 0)
        return code;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Punctilla"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    LoadItalianTranslations();

    DesktopDialogs dialogs;
    EciEngine engine;
    Program program(dialogs, engine, ProgramPlaces::ofRunningProgram());
    program.mainWindow->show();
    return app.exec();
}
