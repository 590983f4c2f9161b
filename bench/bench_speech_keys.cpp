// Timing program: how long a key holds the main window while the sound
// servers are healthy, stopped (SIGSTOP, as a stuck server is) or gone. The
// real window with the real speech engine, speech-dispatcher played by the
// stand-in server process and PulseAudio by a server of its own; keys are
// real key events on the Unicode pane, one every 30 ms. Also the start of
// the program's windows while speech-dispatcher is stopped.
//
//   bench_speech_keys        prints the figures in milliseconds

#include "AppFixture.h"

#include "EciEngine.h"
#include "PrivatePulseServer.h"
#include "StandInSpeechProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

AppFixtureOptions withEngine(IEciEngine &engine)
{
    AppFixtureOptions options;
    options.engine = &engine;
    return options;
}

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
    double median = 0, worst = 0;
};

Figures summary(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// Key events on the pane, each timed from its press to the return of its
// release, 30 ms apart; every few keys an announcement (Ctrl+I, Ctrl+G);
// the second half in synchronous mode (Ctrl+S).
Figures typeKeys(AppFixture &app, int count)
{
    QTextEdit *pane = app.form().unicodePane;
    std::vector<double> times;
    const QString keys = QStringLiteral("lovgosmhni");
    auto timed = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const auto t = Clock::now();
        QTest::keyClick(pane, key, mods);
        times.push_back(ms(Clock::now() - t));
        QTest::qWait(30);
    };
    for (int i = 0; i < count; ++i) {
        if (i == count / 2)
            timed(Qt::Key_S, Qt::ControlModifier);
        if (i % 10 == 9) {
            timed(Qt::Key_I, Qt::ControlModifier);
            timed(Qt::Key_G, Qt::ControlModifier);
        }
        timed(Qt::Key(QChar(keys.at(i % keys.size())).toUpper().unicode()));
    }
    timed(Qt::Key_S, Qt::ControlModifier);
    return summary(times);
}

void print(const char *what, const Figures &f)
{
    std::printf("%-58s median %6.2f ms, worst %7.2f ms\n", what, f.median, f.worst);
}

struct Environment {
    Environment(const char *name, const std::string &value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~Environment() { ::unsetenv(name_); }
    const char *name_;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int keys = 40;
    std::printf("%d keys a case, 30 ms apart, with announcements and synchronous mode\n", keys);

    {
        StandInSpeechProcess server(STAND_IN_SPEECHD);
        if (!server.start(50))
            return 1;
        Environment address("SPEECHD_ADDRESS", server.address());
        EciEngine engine({EciRoute::Automatic, std::make_shared<SilentAudioOutput>()});
        AppFixture app(withEngine(engine));
        app.show();
        print("speech-dispatcher answering", typeKeys(app, keys));
        server.stop();
        print("speech-dispatcher stopped (SIGSTOP)", typeKeys(app, keys));
        server.resume();
        QTest::qWait(500);
        print("speech-dispatcher answering again", typeKeys(app, keys));
        server.kill();
        print("speech-dispatcher gone (killed)", typeKeys(app, keys));
    }
    {
        StandInSpeechProcess server(STAND_IN_SPEECHD);
        if (!server.start(50))
            return 1;
        Environment address("SPEECHD_ADDRESS", server.address());
        server.stop();
        const auto t = Clock::now();
        EciEngine engine({EciRoute::Automatic, std::make_shared<SilentAudioOutput>()});
        AppFixture app(withEngine(engine));
        app.show();
        std::printf("%-58s %7.2f ms\n", "windows made and shown, speech-dispatcher stopped", ms(Clock::now() - t));
        print("keys after that start", typeKeys(app, keys));
        server.resume();
    }
    if (!PrivatePulseServer::program().empty()) {
        PrivatePulseServer pulse;
        if (!pulse.start())
            return 1;
        Environment address("PULSE_SERVER", pulse.address());
        Environment noDispatcher("SPEECHD_ADDRESS", "unix_socket:/nonexistent/punctilla-bench/speechd.sock");
        EciEngine engine({EciRoute::Automatic, nullptr});
        AppFixture app(withEngine(engine));
        app.show();
        print("espeak-ng into PulseAudio answering", typeKeys(app, keys));
        pulse.stop();
        print("PulseAudio stopped (SIGSTOP)", typeKeys(app, keys));
        pulse.resume();
        pulse.kill();
        print("PulseAudio gone (killed)", typeKeys(app, keys));
    }
    return 0;
}
