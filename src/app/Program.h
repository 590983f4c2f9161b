#pragma once
// The program: the application state, the character tables and the five
// windows, created in this order: the main window (its creation runs the
// start-up sequence), the speech window, the information viewer, the settings
// dialog and the Greek voice window. Tests build the same with a recording
// speech engine, scripted dialogs and a temporary program folder.

#include "app/AppState.h"
#include "app/MainForm.h"
#include "tables/CharTables.h"

#include <memory>

class IEciEngine;
class TDialogs;
class TForm3;
class TForm5;
class TForm6;
class TForm8;

class TProgram {
public:
    TProgram(TDialogs &dialogs, IEciEngine &engine, const TProgramPlaces &places);
    ~TProgram();
    // The windows are kept apart (no parent), each owned here.

    TAppState state;
    CharacterTables tables;
    std::unique_ptr<TForm1> mainWindow;
    std::unique_ptr<TForm3> speechWindow;
    std::unique_ptr<TForm5> infoWindow;
    std::unique_ptr<TForm6> settingsDialog;
    std::unique_ptr<TForm8> greekVoiceWindow;
};

// Loads Qt's Italian translations (standard buttons and dialogs).
void LoadItalianTranslations();
