// Punctilla: editor of Ancient Greek for blind students.

#include "app/CommandLine.h"
#include "app/ExitSignals.h"
#include "editor/DialogService.h"
#include "app/Program.h"

#include "EciEngine.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>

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
    // A start-up that could not be completed has said why.
    if (!program.mainWindow->startedUp())
        return 1;
    // Asked to end (logout, shutdown, a closed terminal): the unsaved text
    // is kept for the next start first.
    ExitSignals exitSignals;
    QObject::connect(&exitSignals, &ExitSignals::received, [&program](int signalNumber) {
        program.keepWorkBeforeExit();
        ExitSignals::endBy(signalNumber);
    });
    program.mainWindow->show();
    // Once the window is up, so that the questions come over it: the text a
    // window that ended without saving left, then a file named on the
    // command line (or by the file manager).
    const QString file = FileArgumentOf(QApplication::arguments().mid(1));
    QTimer::singleShot(0, program.mainWindow.get(), [&program, file] {
        program.recoverWork();
        if (!file.isEmpty())
            program.openFile(file);
    });
    return app.exec();
}
