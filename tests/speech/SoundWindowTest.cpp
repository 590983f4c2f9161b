// The Greek voice window with the real library through a real PulseAudio
// server of the test's own: a reading that is stopped falls silent at once,
// and a server that goes and comes is told to the window once each way.

#include <QtTest>

#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>

#include "GreekReader.h"
#include "PrivatePulseServer.h"
#include "SoundNotifier.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const QString buildDir = QStringLiteral(PUNCTILLA_BUILD_DIR "/");

std::unique_ptr<QTextEdit> selectedPane(const QString& text) {
    auto pane = std::make_unique<QTextEdit>();
    pane->setPlainText(text);
    QTextCursor c = pane->textCursor();
    c.setPosition(0);
    c.setPosition(text.size(), QTextCursor::KeepAnchor);
    pane->setTextCursor(c);
    return pane;
}

QString longPassage() {
    QString text;
    for (int i = 0; i < 8; ++i) text += QString::fromUtf8("λόγος καὶ ἔργον ἀνθρώπων ");
    return text;
}

enum class Stop { Reading, Everything, LastWindow };

}  // namespace

class SoundWindowTest : public QObject {
    Q_OBJECT

    PrivatePulseServer server;
    QStringList messages;
    MessageFunction collect = [this](const QString& m) { messages << m; };

private slots:
    void init() {
        if (PrivatePulseServer::program().empty()) QSKIP("no pulseaudio server program");
        server.useForThisProcess();
    }
    void cleanup() {
        server.kill();
        ::unsetenv("PULSE_SERVER");
    }

    void stoppedReadingFallsSilentAtOnce_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("the reading's own stop") << int(Stop::Reading);
        QTest::newRow("stop every sound") << int(Stop::Everything);
        QTest::newRow("closing the last window") << int(Stop::LastWindow);
    }
    void stoppedReadingFallsSilentAtOnce() {
        QFETCH(int, how);
        QVERIFY(server.start());
        MonitorListener listener(server.address());
        QVERIFY(listener.ok());
        QWidget mainWindow;
        GreekReader w(buildDir, nullptr, nullptr, collect);
        QVERIFY(w.isReady());
        auto pane = selectedPane(longPassage());

        // Once the reading is heard, it is stopped as a key or a quit does.
        const auto start = Clock::now();
        std::optional<Clock::time_point> stoppedAt;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            const auto heard = listener.waitForSound(start, 0ms);
            if (stoppedAt || !heard || Clock::now() - (start + *heard) < 300ms) return;
            stoppedAt = Clock::now();
            if (how == int(Stop::Reading))
                w.stopReading();
            else if (how == int(Stop::Everything))
                stopAllSound();
            else
                mainWindow.close();
        });
        poll.start();
        std::optional<Clock::time_point> returned;
        if (how == int(Stop::LastWindow)) {
            // As in the program: the reading runs inside the application's
            // event loop, and the loop ends when the last window closes.
            mainWindow.show();
            QTimer::singleShot(0, this, [&] {
                w.readGreek(pane.get());
                returned = Clock::now();
            });
            QCoreApplication::exec();
        } else {
            w.readGreek(pane.get());
            returned = Clock::now();
        }
        poll.stop();
        QVERIFY(returned);

        QVERIFY2(stoppedAt, "the reading was never heard");
        QVERIFY(!w.isReading());
        // The passage would take many seconds; the reading ends with the stop.
        QVERIFY(*returned - *stoppedAt < 500ms);
        const auto last = listener.waitForSilence(300ms, 3s);
        QVERIFY(last);
        QVERIFY2(*last - *stoppedAt < 300ms,
                 qPrintable(QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(*last - *stoppedAt).count())));
        QVERIFY(messages.isEmpty());

        // The next reading is whole again.
        const auto again = Clock::now();
        auto word = selectedPane(QString::fromUtf8("λόγος"));
        w.readGreek(word.get());
        QVERIFY(listener.waitForSound(again, 2s));
    }

    void lostAndBackAreToldOnceEach() {
        SoundNotifier notifier;
        QSignalSpy lost(&notifier, &SoundNotifier::soundLost);
        QSignalSpy back(&notifier, &SoundNotifier::soundBack);
        GreekReader w(buildDir, nullptr, nullptr, collect);
        QVERIFY(w.isReady());
        auto read = [&] {
            auto pane = selectedPane(QString::fromUtf8("λόγος ἔργον"));
            w.readGreek(pane.get());
        };
        // No server yet: the reading ends at once, and the loss is told once.
        read();
        read();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!notifier.soundAvailable());
        QCOMPARE(back.count(), 0);

        QVERIFY(server.start());
        MonitorListener listener(server.address());
        QVERIFY(listener.ok());
        const auto t = Clock::now();
        read();
        QVERIFY(listener.waitForSound(t, 2s));
        QTRY_COMPARE(back.count(), 1);
        QVERIFY(notifier.soundAvailable());

        // The server dies under the running window and comes back.
        server.kill();
        read();
        QTRY_COMPARE(lost.count(), 2);
        QVERIFY(server.start());
        MonitorListener again(server.address());
        const auto t2 = Clock::now();
        read();
        QVERIFY(again.waitForSound(t2, 2s));
        QTRY_COMPARE(back.count(), 2);
        QCOMPARE(lost.count(), 2);
    }
};

QTEST_MAIN(SoundWindowTest)
#include "SoundWindowTest.moc"
