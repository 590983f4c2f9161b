#pragma once
// The program: the application state, the character tables and the five
// windows, created in this order: the main window (its creation runs the
// start-up sequence), the speech window, the information viewer, the settings
// dialog and the Greek voice window. Tests build the same with a recording
// speech engine, scripted dialogs and a temporary program folder.

#include "editor/AppState.h"
#include "app/MainWindow.h"
#include "tables/CharTables.h"

#include <memory>

class IEciEngine;
class DialogService;
class SpeechWindow;
class InfoViewer;
class SettingsDialog;
class GreekReader;
class SoundNotifier;
class SoundNotice;

class Program {
public:
    Program(DialogService &dialogs, IEciEngine &engine, const ProgramPlaces &places);
    ~Program();

    // Opens a file named on the command line as "Apri" opens the one chosen
    // in its dialog; a relative name is taken from the working folder.
    void openFile(const QString &path);
    // After the start: removes what saves killed half-way left in the
    // documents folder and offers back the text that windows which ended
    // without saving kept (see DocumentRecovery).
    void recoverWork();
    // The process is asked to end (a signal): the unsaved text is kept for
    // the next start and the settings are written, nothing is asked.
    void keepWorkBeforeExit();
    // The windows are kept apart (no parent), each owned here.

    AppState state;
    CharacterTables tables;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<SpeechWindow> speechWindow;
    std::unique_ptr<InfoViewer> infoWindow;
    std::unique_ptr<SettingsDialog> settingsDialog;
    std::unique_ptr<GreekReader> greekVoiceWindow;
    // Silence and the return of speech, told to the user.
    std::unique_ptr<SoundNotifier> soundNotifier;
    std::unique_ptr<SoundNotice> soundNotice;
};

// Loads Qt's Italian translations (standard buttons and dialogs).
void LoadItalianTranslations();
