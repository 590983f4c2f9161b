// The speech window (speak, "Sincronizza voce") with a recording engine
// and with the real engine into a capturing output; the Greek voice window
// with a fake library that records its calls and with the real library.

#include <QtTest>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextEdit>

#include <dlfcn.h>

#include <cmath>
#include <functional>

#include "GreekReader.h"
#include "SpeechWindow.h"

namespace {

QStringList expectedSpeech(const QString& text, int rate = 50) {
    return {QStringLiteral("eciSpeaking"), QStringLiteral("eciSetParam(9,327680)"),
            QStringLiteral("eciSetVoiceParam(0,6,%1)").arg(rate), QStringLiteral("eciAddText(%1)").arg(text),
            QStringLiteral("eciSynthesize")};
}

// The fake library's own functions, reached through the same loaded copy.
struct FakeLibrary {
    explicit FakeLibrary(const QString& path) {
        handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        log = reinterpret_cast<const char* (*)()>(dlsym(handle, "FakeLog"));
        reset = reinterpret_cast<void (*)()>(dlsym(handle, "FakeReset"));
        setVoxConfigReply = reinterpret_cast<void (*)(int32_t)>(dlsym(handle, "FakeSetVoxConfigReply"));
        setSoundSamples = reinterpret_cast<void (*)(int32_t)>(dlsym(handle, "FakeSetSoundSamples"));
        setHook = reinterpret_cast<void (*)(void (*)(int))>(dlsym(handle, "FakeSetHook"));
    }
    QStringList lines() const { return QString::fromUtf8(log()).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    void* handle = nullptr;
    const char* (*log)() = nullptr;
    void (*reset)() = nullptr;
    void (*setVoxConfigReply)(int32_t) = nullptr;
    void (*setSoundSamples)(int32_t) = nullptr;
    void (*setHook)(void (*)(int)) = nullptr;
};

const QString buildDir = QStringLiteral(PUNCTILLA_BUILD_DIR "/");
const QString fakeFolder = buildDir + QStringLiteral("test-voice/fake/");

std::function<void(int)> onFakeCall;

QString u2v(int code, const QString& font, const char* colour = "FF000008", int style = 0) {
    return QStringLiteral("Unicode2Vox(%1,%2,%3,%4,255,4194303)")
        .arg(code)
        .arg(QLatin1String(colour))
        .arg(style)
        .arg(font);
}

void selectRange(QTextEdit& pane, int from, int to) {
    QTextCursor c = pane.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    pane.setTextCursor(c);
}

}  // namespace

class SpeechWindowTest : public QObject {
    Q_OBJECT

    // The settings the speech windows are given.
    struct SpeechSettings {
        QString programFolder;
        int speechRate = 50;
    } state;
    RecordingEciEngine engine;
    QStringList messages;
    MessageFunction collect = [this](const QString& m) { messages << m; };
    FakeLibrary fake{fakeFolder + QLatin1String(ttsLatGreFileName)};
    const QString paneFont = QStringLiteral("DejaVu Sans");

    std::unique_ptr<SpeechWindow> speechWindow(std::function<QString()> rateText = {}) {
        auto w = std::make_unique<SpeechWindow>(state.speechRate, engine, nullptr, collect, std::move(rateText));
        engine.clear();
        messages.clear();
        return w;
    }

    std::unique_ptr<QTextEdit> pane(const QString& text) {
        auto p = std::make_unique<QTextEdit>();
        p->document()->setDefaultFont(QFont(paneFont));
        p->setPlainText(text);
        return p;
    }

private slots:
    void init() {
        state = SpeechSettings{};
        state.programFolder = buildDir;
        engine = RecordingEciEngine{};
        messages.clear();
        onFakeCall = nullptr;
        QVERIFY2(fake.handle && fake.log && fake.reset, "fake Greek voice library not built");
        fake.reset();
        fake.setHook([](int n) {
            if (onFakeCall) onFakeCall(n);
        });
    }

    // speak

    void speakTextSendsThePreparedText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("calls");
        const QStringList none;
        QTest::newRow("empty") << QString() << none;
        QTest::newRow("m") << "m" << expectedSpeech("emme");
        QTest::newRow("M") << "M" << expectedSpeech("M");
        QTest::newRow("mm") << "mm" << expectedSpeech("mm");
        QTest::newRow("blank m") << " m" << expectedSpeech(" m");
        QTest::newRow("& alone") << "&" << expectedSpeech("&");
        QTest::newRow("announcement")
            << "&Attivata tastiera" << expectedSpeech("Attivata tastiera") + QStringList{"eciSynchronize"};
        QTest::newRow("long announcement") << "&Attivata dattilobraille 6 punti"
                                           << expectedSpeech("Attivata dattilobraille 6 punt") +
                                                  QStringList{"eciSynchronize"};
        QTest::newRow("greek letter") << QString::fromUtf8("alfa α ἄ") << expectedSpeech("alfa ? ?");
        QTest::newRow("code page") << QString::fromUtf8("perché € è") << expectedSpeech(QString::fromUtf8("perché € è"));
        QTest::newRow("greek letter alone") << QString::fromUtf8("λ") << expectedSpeech("?");
        QTest::newRow("unpaired surrogate") << QString(QChar(0xD800)) << expectedSpeech("?");
    }
    void speakTextSendsThePreparedText() {
        QFETCH(QString, text);
        QFETCH(QStringList, calls);
        auto w = speechWindow();
        w->speak(text);
        QCOMPARE(engine.trace(), calls);
        QVERIFY(messages.isEmpty());
        for (const auto& c : engine.calls()) QCOMPARE(c.handle, w->eciHandle());
    }

    void newTextStopsTheSpeechInProgress() {
        auto w = speechWindow();
        engine.speakingReply = true;
        w->speak("beta");
        QCOMPARE(engine.trace(), QStringList{"eciSpeaking"} + QStringList{"eciStop"} +
                                     expectedSpeech("beta").mid(1));
    }

    void rateTextIsParsedAtEveryCall() {
        QString rateText = "50";
        auto w = speechWindow([&] { return rateText; });
        w->speak("a");
        rateText = "73";
        w->speak("b");
        QCOMPARE(engine.trace(), expectedSpeech("a", 50) + expectedSpeech("b", 73));
        // Without a field of its own, the window speaks at the setting's rate.
        engine.clear();
        auto plain = speechWindow();
        state.speechRate = 64;
        plain->speak("c");
        QCOMPARE(engine.trace(), expectedSpeech("c", 64));
    }

    void rateTextThatDoesNotParse_data() {
        QTest::addColumn<QString>("rateText");
        QTest::addColumn<bool>("speaking");
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("decimal") << "5.5" << false;
        QTest::newRow("too big") << "99999999999" << false;
        QTest::newRow("while speaking") << "x" << true;
    }
    void rateTextThatDoesNotParse() {
        QFETCH(QString, rateText);
        QFETCH(bool, speaking);
        auto w = speechWindow([&] { return rateText; });
        engine.speakingReply = speaking;
        w->speak("ciao");
        // The previous speech is already stopped; nothing new is said.
        const QStringList before = speaking ? QStringList{"eciSpeaking", "eciStop"} : QStringList{"eciSpeaking"};
        QCOMPARE(engine.trace(), before);
        QCOMPARE(messages, QStringList{QString::fromUtf8("Errato parametro velocità  sintesi vocale")});
        w->speak("");
        QCOMPARE(messages.size(), 1);
    }

    void synchronousModeWaitsForEveryText() {
        QAction synchronizeAction(QStringLiteral("Sincronizza voce"));
        auto w = speechWindow();
        QSignalSpy changed(w.get(), &SpeechWindow::synchronousChanged);
        w->setSynchronizeAction(&synchronizeAction);
        QVERIFY(!w->speechSynchronous());
        w->synchronizeSpeech();
        QVERIFY(w->speechSynchronous());
        QCOMPARE(synchronizeAction.text(), QStringLiteral("Togli sincronizzazione"));
        QVERIFY(engine.calls().empty());  // the command itself says nothing
        w->speak("uno");
        QCOMPARE(engine.trace(), expectedSpeech("uno") + QStringList{"eciSynchronize"});
        engine.clear();
        w->synchronizeSpeech();
        QCOMPARE(synchronizeAction.text(), QStringLiteral("Sincronizza voce"));
        w->speak("due");
        QCOMPARE(engine.trace(), expectedSpeech("due"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        QCOMPARE(changed.at(1).at(0).toBool(), false);
    }

    void engineThatCannotBeCreated() {
        engine.failNew = true;
        SpeechWindow w(state.speechRate, engine, nullptr, collect);
        QCOMPARE(messages, QStringList{"Errore nel caricamento sintesi vocale"});
        QCOMPARE(w.eciHandle(), nullptr);
        engine.clear();
        // Never a call with the null handle, and no further messages.
        for (const char* text : {"m", "&Attivata tastiera", "ciao"}) w.speak(text);
        QVERIFY(engine.calls().empty());
        QCOMPARE(messages.size(), 1);
    }

    void hugeAndOddTexts() {
        auto w = speechWindow();
        QString huge;
        huge.reserve(4'000'000);
        while (huge.size() < 4'000'000) huge += QString::fromUtf8("μῆνιν ἄειδε θεὰ, perché ") + QChar(0xDC00) + QChar(0);
        w->speak(huge);
        QCOMPARE(engine.spokenTexts().size(), 1);
        // The text reaches the engine up to its first NUL, all in the code page.
        QCOMPARE(engine.spokenTexts().at(0), QString::fromUtf8("????? ????? ???, perché ?"));
        engine.clear();
        QString controls;
        for (ushort c = 1; c < 32; ++c) controls += QChar(c);
        w->speak("&" + controls);
        QCOMPARE(engine.spokenTexts(), QStringList{controls.left(30)});
    }

    void realEngineAnnouncementIsWaitedFor() {
        // Waited for without holding the window: speak returns at once, and
        // the key typed right after does not cut the announcement but is
        // said after it.
        auto out = std::make_shared<CaptureAudioOutput>();
        EciEngine real({EciRoute::Direct, out});
        SpeechWindow w(state.speechRate, real, nullptr, collect);
        QVERIFY(w.eciHandle());
        w.speak("&Attivata tastiera");
        QVERIFY(real.waitUntilSilent(w.eciHandle(), std::chrono::seconds(30)));
        const std::size_t alone = out->samples().size();
        QVERIFY(alone > 22050 / 2);
        out->clear();

        w.speak("&Attivata tastiera");
        w.speak("b");
        QVERIFY(real.eciSpeaking(w.eciHandle()));
        QVERIFY(real.waitUntilSilent(w.eciHandle(), std::chrono::seconds(30)));
        QVERIFY(out->samples().size() > alone + 22050 / 20);
        QCOMPARE(out->discardCount(), 0);
        QCOMPARE(out->drainCount(), 2);

        // A plain text is cut by the next one.
        out->clear();
        w.speak("Attivata tastiera");
        w.speak("b");
        QVERIFY(real.waitUntilSilent(w.eciHandle(), std::chrono::seconds(30)));
        QVERIFY(out->samples().size() < alone);
        QVERIFY(messages.isEmpty());
    }

    // The Greek voice window

    void libraryLoadedFromTheProgramFolder() {
        QAction readAction(QStringLiteral("TTSpeach"));
        GreekReader w(fakeFolder, &readAction, nullptr, collect);
        QCOMPARE(w.libraryStatus->text(), QStringLiteral("ok"));
        QVERIFY(w.isReady());
        QVERIFY(readAction.isEnabled());
        QVERIFY(w.readingQueue->document()->isEmpty());
        QCOMPARE(fake.lines(), QStringList{"GetVer"});
    }

    void libraryMissingOrUnusable_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("libraryFile");  // written into a temporary folder when not empty
        QTest::newRow("missing") << QString() << QString();
        QTest::newRow("not a library") << QString() << QStringLiteral("garbage");
        QTest::newRow("without Unicode2Vox") << buildDir + "test-voice/partial/" << QString();
        QTest::newRow("relative folder") << QStringLiteral("test-voice/fake/") << QString();
        QTest::newRow("no folder: current folder not searched") << QStringLiteral("") << QString();
    }
    void libraryMissingOrUnusable() {
        QFETCH(QString, folder);
        QFETCH(QString, libraryFile);
        QTemporaryDir tmp;
        if (folder.isNull()) {
            folder = tmp.path() + "/";
            if (!libraryFile.isEmpty()) {
                QFile f(folder + QLatin1String(ttsLatGreFileName));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("this is not a shared library\n");
            }
        }
        // Stand where the fake library is: it must not be picked up from here.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(fakeFolder);
        QAction readAction(QStringLiteral("TTSpeach"));
        GreekReader w(folder, &readAction, nullptr, collect);
        QDir::setCurrent(previous);
        QCOMPARE(w.libraryStatus->text(), QStringLiteral("no ok"));
        QVERIFY(!w.isReady());
        QVERIFY(!readAction.isEnabled());
        // The command then does nothing at all.
        auto p = pane(QStringLiteral("abc"));
        selectRange(*p, 0, 2);
        w.readGreek(p.get());
        QVERIFY(messages.isEmpty());
        QVERIFY(p->textCursor().hasSelection());
        QVERIFY(!fake.lines().contains(QStringLiteral("VoxConfig"), Qt::CaseSensitive));
        for (const QString& line : fake.lines()) QVERIFY2(!line.startsWith("VoxConfig"), qPrintable(line));
    }

    void oneCharacterGivesTwoCalls() {
        GreekReader w(fakeFolder, nullptr, nullptr, collect);
        auto out = std::make_shared<CaptureAudioOutput>();
        w.setAudioOutput(out);
        auto p = pane(QString::fromUtf8("ἄλφα"));
        QGuiApplication::clipboard()->setText(QStringLiteral("keep"));
        selectRange(*p, 0, 1);
        fake.reset();
        w.readGreek(p.get());
        QCOMPARE(fake.lines(), (QStringList{QStringLiteral("VoxConfig(0,0,%1sound/,1023)").arg(fakeFolder),
                                            u2v(0x1F04, paneFont), u2v(32, paneFont)}));
        QVERIFY(!p->textCursor().hasSelection());
        QCOMPARE(p->toPlainText(), QString::fromUtf8("ἄλφα"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("keep"));
        QVERIFY(w.readingQueue->document()->isEmpty());
        QVERIFY(messages.isEmpty());
        QCOMPARE(out->writeCount(), 0);  // the fake library made no sound
    }

    void lineBreakIsPassedAs13() {
        GreekReader w(fakeFolder, nullptr, nullptr, collect);
        w.setAudioOutput(std::make_shared<SilentAudioOutput>());
        auto p = pane(QStringLiteral("xab\ncdy"));
        selectRange(*p, 1, 6);
        fake.reset();
        w.readGreek(p.get());
        QStringList expected{QStringLiteral("VoxConfig(0,0,%1sound/,1023)").arg(fakeFolder)};
        for (int code : {int('a'), int('b'), 13, int('c'), int('d'), 32}) expected << u2v(code, paneFont);
        QCOMPARE(fake.lines(), expected);
    }

    void everyUtf16UnitIsPassedAsItIs() {
        GreekReader w(fakeFolder, nullptr, nullptr, collect);
        w.setAudioOutput(std::make_shared<SilentAudioOutput>());
        QString text = QStringLiteral("a");
        text += QChar(0xD83D);
        text += QChar(0xDE00);  // a pair: two units, two calls
        text += QChar(0xDC00);  // a lone low surrogate
        text += QChar(9);
        text += QChar(1);
        text += QChar(0x1FF7);
        text += QStringLiteral("b");
        auto p = pane(text);
        selectRange(*p, 0, text.size());
        fake.reset();
        w.readGreek(p.get());
        QStringList expected{QStringLiteral("VoxConfig(0,0,%1sound/,1023)").arg(fakeFolder)};
        for (int code : {0x61, 0xD83D, 0xDE00, 0xDC00, 9, 1, 0x1FF7, 0x62, 32}) expected << u2v(code, paneFont);
        QCOMPARE(fake.lines(), expected);
    }

    void longSelectionIsReadToItsEnd() {
        GreekReader w(fakeFolder, nullptr, nullptr, collect);
        w.setAudioOutput(std::make_shared<SilentAudioOutput>());
        QString text;
        for (int i = 0; i < 3000; ++i) text += QString::fromUtf8(i % 50 == 49 ? "\n" : "ἄ");
        auto p = pane(text);
        selectRange(*p, 0, text.size());
        fake.reset();
        w.readGreek(p.get());
        const QStringList lines = fake.lines();
        QCOMPARE(lines.size(), 1 + 3000 + 1);
        QCOMPARE(lines.count(u2v(13, paneFont)), 60);
        QCOMPARE(lines.count(u2v(0x1F04, paneFont)), 2940);
        QCOMPARE(lines.last(), u2v(32, paneFont));
    }

    void colourStyleAndFontPerCharacter() {
        GreekReader w(fakeFolder, nullptr, nullptr, collect);
        w.setAudioOutput(std::make_shared<SilentAudioOutput>());
        auto p = pane(QString());
        QTextCursor c(p->document());
        QTextCharFormat boldRed;
        boldRed.setFontWeight(QFont::Bold);
        boldRed.setForeground(QColor(0xFF, 0x20, 0x01));
        boldRed.setFontFamilies({QStringLiteral("DejaVu Serif")});
        c.insertText("x", boldRed);
        QTextCharFormat marked;
        marked.setFontItalic(true);
        marked.setFontUnderline(true);
        marked.setFontStrikeOut(true);
        c.insertText("y", marked);
        c.insertText("z", QTextCharFormat());
        selectRange(*p, 0, 3);
        fake.reset();
        w.readGreek(p.get());
        QCOMPARE(fake.lines(),
                 (QStringList{QStringLiteral("VoxConfig(0,0,%1sound/,1023)").arg(fakeFolder),
                              u2v('x', "DejaVu Serif", "000120FF", 1), u2v('y', paneFont, "FF000008", 14),
                              u2v('z', paneFont), u2v(32, paneFont)}));
    }

    void noSelectionSaysSo() {
        GreekReader w(fakeFolder, nullptr, nullptr, collect);
        auto p = pane(QStringLiteral("abc"));
        fake.reset();
        w.readGreek(p.get());
        QCOMPARE(messages, QStringList{"Nessun testo selezionato"});
        QVERIFY(fake.lines().isEmpty());
    }

    void voxConfigFalseSkipsTheReading() {
        GreekReader w(fakeFolder, nullptr, nullptr, collect);
        auto p = pane(QStringLiteral("abc"));
        selectRange(*p, 0, 3);
        fake.reset();
        fake.setVoxConfigReply(0x100);  // false: only the lowest byte counts
        w.readGreek(p.get());
        QCOMPARE(fake.lines(), QStringList{QStringLiteral("VoxConfig(0,0,%1sound/,1023)").arg(fakeFolder)});
        QVERIFY(w.readingQueue->document()->isEmpty());
        QVERIFY(!p->textCursor().hasSelection());
    }

    void readySoundsArePlayed() {
        GreekReader w(fakeFolder, nullptr, nullptr, collect);
        auto out = std::make_shared<CaptureAudioOutput>();
        w.setAudioOutput(out);
        auto p = pane(QStringLiteral("ab"));
        selectRange(*p, 0, 2);
        fake.reset();
        fake.setSoundSamples(100);
        w.readGreek(p.get());
        QCOMPARE(out->samples().size(), size_t(300));  // a, b and the closing space
        QCOMPARE(out->format(), (AudioFormat{8000, 1}));
        QCOMPARE(out->drainCount(), 3);  // each sound played to its end
    }

    void secondCommandStopsTheReading() {
        GreekReader w(fakeFolder, nullptr, nullptr, collect);
        w.setAudioOutput(std::make_shared<SilentAudioOutput>());
        auto p = pane(QStringLiteral("abcd"));
        selectRange(*p, 0, 4);
        // While the second character is handled, the user gives the command again.
        onFakeCall = [&](int n) {
            if (n == 2) QTimer::singleShot(0, &w, [&] { w.readGreek(p.get()); });
        };
        fake.reset();
        fake.setHook([](int n) {
            if (onFakeCall) onFakeCall(n);
        });
        w.readGreek(p.get());
        const QString vox = QStringLiteral("VoxConfig(0,0,%1sound/,1023)").arg(fakeFolder);
        QCOMPARE(fake.lines(), (QStringList{vox, u2v('a', paneFont), u2v('b', paneFont),
                                            // the single space read inside the running reading
                                            vox, u2v(32, paneFont), u2v(32, paneFont),
                                            // the running reading finds nothing left
                                            u2v(32, paneFont)}));
        QVERIFY(w.readingQueue->document()->isEmpty());
        QVERIFY(!p->textCursor().hasSelection());
        QVERIFY(messages.isEmpty());
    }

    void realLibraryReadsGreek() {
        QAction readAction(QStringLiteral("TTSpeach"));
        GreekReader w(buildDir, &readAction, nullptr, collect);
        QVERIFY(w.isReady());
        auto out = std::make_shared<CaptureAudioOutput>();
        w.setAudioOutput(out);
        auto p = pane(QString::fromUtf8("μῆνιν ἄειδε θεά"));
        selectRange(*p, 0, p->document()->characterCount() - 1);
        w.readGreek(p.get());
        const auto samples = out->samples();
        const double seconds = double(samples.size()) / out->format().sampleRate;
        QVERIFY2(seconds > 1.0, qPrintable(QString::number(seconds)));
        double sum = 0;
        for (int16_t s : samples) sum += double(s) * s;
        QVERIFY(std::sqrt(sum / samples.size()) > 300);
        QCOMPARE(out->drainCount(), 3);  // three words
        QVERIFY(messages.isEmpty());
    }
};

QTEST_MAIN(SpeechWindowTest)
#include "SpeechWindowTest.moc"
