#include "AppFixture.h"

#include "editor/TextPatch.h"
#include "convert/Convert.h"
#include "tables/CodePage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTest>
#include <QTimer>

DialogService::Answer ScriptedDialogs::question(QWidget *, const QString &text, bool withCancel)
{
    questions << text;
    Answer a = defaultAnswer;
    if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
    }
    if (!withCancel && a == Cancel)
        a = No;
    return a;
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &folder, const QString &filter)
{
    openFilters << filter;
    openFolders << folder;
    if (openNames.empty())
        return {};
    QString n = openNames.front();
    openNames.pop_front();
    return n;
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &folder, const QString &filter, const QString &)
{
    saveFilters << filter;
    saveFolders << folder;
    if (saveNames.empty())
        return {};
    QString n = saveNames.front();
    saveNames.pop_front();
    return n;
}

int ScriptedDialogs::exec(QDialog *dialog)
{
    ++execs;
    dialog->show();
    QApplication::processEvents();
    const int result = onExec ? onExec(dialog) : int(QDialog::Rejected);
    dialog->done(result);
    dialog->hide();
    return result;
}

QString AppFixture::dataFolder() { return QStringLiteral(PUNCTILLA_SOURCE_DIR "/data/"); }

AppFixture::AppFixture(AppFixtureOptions options)
{
    places.programFolder = programDir.path() + u'/';
    places.userConfigFolder = configDir.path() + QStringLiteral("/punctilla/");
    places.workingFolder = workDir.path() + u'/';
    places.recoveryFolder =
        options.recoveryFolder.isEmpty() ? dataDir.path() + QStringLiteral("/punctilla/") : options.recoveryFolder;
    if (options.tables)
        for (const char *name : {"grecunic.tab", "braille6.tab", "braille8.tab", "dittonghi.tab"})
            QFile::copy(dataFolder() + QLatin1String(name), places.programFolder + QLatin1String(name));
    if (options.informationFile)
        QFile::copy(dataFolder() + QStringLiteral("ifv.ver"), places.programFolder + QStringLiteral("ifv.ver"));
    if (options.settings) {
        QFile f(places.programFolder + QStringLiteral("punctilla.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(*options.settings);
    }
    if (options.prepare)
        options.prepare(places.programFolder);
    places.programFolderWritable = options.programFolderWritable;
    IEciEngine &speech = options.engine ? *options.engine : static_cast<IEciEngine &>(engine);
    program = std::make_unique<Program>(dialogs, speech, places);
}

AppFixture::~AppFixture()
{
    program.reset();
}

void AppFixture::show()
{
    form().show();
    form().activateWindow();
    QTest::qWaitForWindowExposed(&form());
    QTest::qWaitForWindowActive(&form());
    QApplication::processEvents();
    if (!state().firstPaintDone) {
        form().repaint();
        QApplication::processEvents();
    }
}

bool AppFixture::saidAloud(const QString &text) const
{
    const QString firstLine = text.section(u'\n', 0, 0);
    for (const QString &spoken : spoken())
        if (spoken.contains(firstLine))
            return true;
    return false;
}

QString AppFixture::unicodeText() { return DocumentText(form().unicodePane->document()); }
QString AppFixture::sixDotText() { return DocumentText(form().sixDotPane->document()); }

QByteArray SettingsBytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines) {
        const std::string b = EncodeWindows1252(l.toStdU16String());
        out += QByteArray(b.data(), qsizetype(b.size())) + "\r\n";
    }
    return out;
}

QString AppFixture::fullSixDotConversion()
{
    Rows rows;
    for (const QString &r : form().alignment().unicodeRows())
        rows.push_back(r.toStdU16String());
    const auto out = SixDotByUnicode(program->tables.greek, rows);
    QString text;
    if (out)
        for (const auto &r : *out)
            text += QString::fromStdU16String(r) + u'\n';
    return text;
}
