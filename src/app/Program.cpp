/*
 * Program builds the main window first and then the speech, information, settings, Greek voice and
 * sound windows. It wires each one to the main window through setters and callbacks that capture
 * raw pointers to the windows it owns. The destructor resets the sound notice and the main window
 * before the remaining members go. recoverWork removes stale temporary files before offering
 * left-over work. keepWorkBeforeExit keeps work and then saves the settings through finishClose.
 */
#include "app/Program.h"

#include "app/InfoViewer.h"
#include "app/SettingsDialog.h"
#include "app/SoundNotice.h"
#include "docs/AtomicFile.h"
#include "docs/gui/DocumentRecovery.h"

#include "GreekReader.h"
#include "SoundNotifier.h"
#include "SpeechWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

Program::Program(DialogService &dialogs, IEciEngine &engine, const ProgramPlaces &places)
{
    mainWindow = std::make_unique<MainWindow>(state, tables, dialogs, places);
    MainWindow *form1 = mainWindow.get();
    // The lambda holds a reference to dialogs, so that service must outlive every window given
    // this callback.
    auto message = [&dialogs, form1](const QString &text) { dialogs.message(form1, text); };

    speechWindow = std::make_unique<SpeechWindow>(state.speechRate, engine, nullptr, message);
    speechWindow->setSynchronizeAction(form1->synchronizeSpeechAction);
    SpeechWindow *speech = speechWindow.get();
    // The main window speaks through the speech window only by this callback. It holds a raw
    // pointer, which stays valid while Program owns the speech window.
    form1->setSpeaker([speech](const QString &text) { speech->speak(text); });
    form1->onSynchronizeSpeech = [speech] { speech->synchronizeSpeech(); };

    infoWindow = std::make_unique<InfoViewer>(form1);
    infoWindow->onClosed = [form1] {
        if (form1->unicodePane->isVisible())
            form1->unicodePane->setFocus();
    };
    form1->setInfoWindow(infoWindow.get());

    settingsDialog = std::make_unique<SettingsDialog>(state);
    form1->setSettingsDialog(settingsDialog.get());

    // The Greek voice window receives the main window's action so that it can change the action's
    // enabled state itself.
    greekVoiceWindow = std::make_unique<GreekReader>(state.programFolder, form1->readGreekAction, nullptr, message);
    // The Greek voice window disables "TTSpeach" when its library is missing.
    form1->readGreekAction->setEnabled(form1->readGreekAction->QAction::isEnabled());
    GreekReader *voice = greekVoiceWindow.get();
    form1->onReadGreek = [voice, form1] { voice->readGreek(form1->unicodePane); };
    // This callback returns true only when a reading was under way and has been interrupted, and
    // false when nothing was reading.
    form1->onStopReading = [voice] {
        if (!voice->isReading())
            return false;
        voice->interruptReading();
        return true;
    };

    soundNotifier = std::make_unique<SoundNotifier>();
    soundNotice = std::make_unique<SoundNotice>(form1, *soundNotifier);
}

Program::~Program()
{
    // The main window goes first: its handlers use the other windows.
    soundNotice.reset();
    mainWindow.reset();
}

void Program::openFile(const QString &path)
{
    // The path is made absolute first, so a relative path is resolved against the current folder.
    mainWindow->documents().openFile(QFileInfo(path).absoluteFilePath());
}

void Program::recoverWork()
{
    // With no data directory set, no clean-up is run for it.
    if (!state.dataDirectory.isEmpty())
        punctilla::docs::RemoveStaleTemporaries(QFile::encodeName(state.dataDirectory).toStdString());
    // Without a recovery helper, neither its folder clean-up nor the offer of left-over work
    // happens.
    if (DocumentRecovery *recovery = mainWindow->recovery()) {
        punctilla::docs::RemoveStaleTemporaries(QFile::encodeName(recovery->folder()).toStdString());
        recovery->offerLeftWork();
    }
}

void Program::keepWorkBeforeExit()
{
    // Work is kept before finishClose saves the settings.
    if (DocumentRecovery *recovery = mainWindow->recovery())
        recovery->keepBeforeExit();
    mainWindow->finishClose();
}

void LoadItalianTranslations()
{
    // Parenting the translator to the application makes it live as long as the application does. A
    // translator that fails to load is deleted at once.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
