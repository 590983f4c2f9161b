// Keys in the real window while a sound server is stuck (stopped with
// SIGSTOP, as a hung server is): speech-dispatcher or PulseAudio. Every key
// reaches its pane and is echoed by whatever can still speak; announcements
// and synchronous mode are waited for without holding the window; once the
// server answers again it speaks again.

#include "AppFixture.h"

#include "EciEngine.h"
#include "PrivatePulseServer.h"
#include "StandInSpeechProcess.h"

#include <QTest>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;

namespace {

AppFixtureOptions withEngine(IEciEngine &engine)
{
    AppFixtureOptions options;
    options.engine = &engine;
    return options;
}

struct Environment {
    Environment(const char *name, const std::string &value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~Environment() { ::unsetenv(name_); }
    const char *name_;
};

const QString tenKeys = QStringLiteral("lovgosmhni");

} // namespace

class StuckSoundServerTest : public QObject {
    Q_OBJECT

    // Types ten keys, an announcement (Ctrl+I, Ctrl+G) and ten keys in
    // synchronous mode (Ctrl+S); every key must reach the pane.
    void typeWhileStuck(AppFixture &app)
    {
        QTextEdit *pane = app.form().unicodePane;
        const int before = app.unicodeText().size();
        QTest::keyClicks(pane, tenKeys);
        QCOMPARE(app.unicodeText().size(), before + 10);
        QTest::keyClick(pane, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(app.state().language, 0);
        QTest::keyClick(pane, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(app.state().language, 1);
        QTest::keyClick(pane, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(app.program->speechWindow->speechSynchronous());
        QTest::keyClicks(pane, tenKeys);
        QCOMPARE(app.unicodeText().size(), before + 20);
        QTest::keyClick(pane, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!app.program->speechWindow->speechSynchronous());
    }

private slots:
    void stoppedSpeechDispatcher()
    {
        StandInSpeechProcess server(STAND_IN_SPEECHD);
        QVERIFY(server.start(50));
        Environment address("SPEECHD_ADDRESS", server.address());
        auto out = std::make_shared<CaptureAudioOutput>();
        EciEngine engine({EciRoute::Automatic, out});
        AppFixture app(withEngine(engine));
        app.show();
        const ECIHand h = app.program->speechWindow->eciHandle();
        QVERIFY(h);
        QCOMPARE(engine.route(h), EciRoute::SpeechDispatcher);
        QTest::keyClick(app.form().unicodePane, Qt::Key_A);
        QVERIFY(server.waitForTexts(1));

        server.stop();
        typeWhileStuck(app);
        QVERIFY(engine.waitUntilSilent(h, 60s));
        QCOMPARE(engine.route(h), EciRoute::Direct);
        QVERIFY(!out->samples().empty());

        server.resume();
        const std::size_t told = server.texts().size();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTest::keyClick(app.form().unicodePane, Qt::Key_Space);
                std::this_thread::sleep_for(50ms);
                return server.texts().size() > told && server.texts().back() == "spazio";
            }(),
            10000);
        QCOMPARE(engine.route(h), EciRoute::SpeechDispatcher);
    }

    void startedWhileSpeechDispatcherIsStopped()
    {
        StandInSpeechProcess server(STAND_IN_SPEECHD);
        QVERIFY(server.start(50));
        Environment address("SPEECHD_ADDRESS", server.address());
        server.stop();
        auto out = std::make_shared<CaptureAudioOutput>();
        EciEngine engine({EciRoute::Automatic, out});
        AppFixture app(withEngine(engine));
        app.show();
        QVERIFY(app.program->speechWindow->eciHandle());
        typeWhileStuck(app);
        QVERIFY(engine.waitUntilSilent(app.program->speechWindow->eciHandle(), 60s));
        QVERIFY(!out->samples().empty());
        server.resume();
    }

    void stoppedPulseAudio()
    {
        if (PrivatePulseServer::program().empty())
            QSKIP("no pulseaudio server program");
        PrivatePulseServer pulse;
        QVERIFY(pulse.start());
        Environment address("PULSE_SERVER", pulse.address());
        Environment noDispatcher("SPEECHD_ADDRESS", "unix_socket:/nonexistent/punctilla-test/speechd.sock");
        EciEngine engine({EciRoute::Automatic, nullptr});
        AppFixture app(withEngine(engine));
        app.show();
        const ECIHand h = app.program->speechWindow->eciHandle();
        QVERIFY(h);
        QTest::keyClick(app.form().unicodePane, Qt::Key_A);
        QVERIFY(engine.waitUntilSilent(h, 10s));

        pulse.stop();
        typeWhileStuck(app);
        pulse.resume();
        QVERIFY(engine.waitUntilSilent(h, 60s));
    }
};

QTEST_MAIN(StuckSoundServerTest)
#include "StuckSoundServerTest.moc"
