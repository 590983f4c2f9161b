#include "app/Program.h"

#include "app/InfoForm.h"
#include "app/SettingsForm.h"

#include "GreekVoice.h"
#include "Speech.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

TProgram::TProgram(TDialogs &dialogs, IEciEngine &engine, const TProgramPlaces &places)
{
    mainWindow = std::make_unique<TForm1>(state, tables, dialogs, places);
    TForm1 *form1 = mainWindow.get();
    auto message = [&dialogs, form1](const QString &text) { dialogs.message(form1, text); };

    speechWindow = std::make_unique<TForm3>(state, engine, nullptr, message);
    speechWindow->setSincronizzaAction(form1->Sincronizza1);
    TForm3 *speech = speechWindow.get();
    form1->setSpeaker([speech](const QString &text) { speech->SpeakText(text); });
    form1->onSincronizza = [speech] { speech->Sincronizza1Click(); };

    infoWindow = std::make_unique<TForm5>(form1);
    infoWindow->onClosed = [form1] {
        if (form1->RichEdit1->isVisible())
            form1->RichEdit1->setFocus();
    };
    form1->setInfoWindow(infoWindow.get());

    settingsDialog = std::make_unique<TForm6>(state);
    form1->setSettingsDialog(settingsDialog.get());

    greekVoiceWindow = std::make_unique<TForm8>(state.programFolder, form1->TSpeach1, nullptr, message);
    // The Greek voice window disables "TTSpeach" when its library is missing.
    form1->TSpeach1->setEnabled(form1->TSpeach1->QAction::isEnabled());
    TForm8 *voice = greekVoiceWindow.get();
    form1->onTSpeach = [voice, form1] { voice->TSpeach1Click(form1->RichEdit1); };
}

TProgram::~TProgram()
{
    // The main window goes first: its handlers use the other windows.
    mainWindow.reset();
}

void LoadItalianTranslations()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
