// Speech in the real window: a key pressed while the Greek voice reads the
// selection ends the reading (its sound first, then the key's echo) and is
// never typed over the selection; the loss and return of sound are told to
// the user in a box a screen reader reads.

#include "AppFixture.h"

#include "app/SoundNotice.h"

#include "AudioOutput.h"
#include "GreekReader.h"
#include "SoundNotifier.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Takes the sound as fast as a sound card plays it and remembers when each
// block started.
class PacedAudioOutput final : public IAudioOutput {
public:
    bool write(const AudioFormat &format, const int16_t *, std::size_t count) override
    {
        {
            std::lock_guard lock(mutex_);
            writeStarts_.push_back(Clock::now());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(count * 1000000 / format.sampleRate));
        return true;
    }
    void drain() override {}
    void discard() override {}

    std::vector<Clock::time_point> writeStarts() const
    {
        std::lock_guard lock(mutex_);
        return writeStarts_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> writeStarts_;
};

QString threeLines()
{
    QString line = QString::fromUtf8("μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος");
    return line + u'\n' + line + u'\n' + line;
}

// The Greek voice library and the speech library it needs beside it, as the
// program is installed.
void copyGreekVoiceLibrary(const QString &programFolder)
{
    for (const QString name : {QString::fromLatin1(ttsLatGreFileName), QStringLiteral("libpunctilla_espeak.so")})
        QFile::copy(QStringLiteral(PUNCTILLA_BUILD_DIR "/") + name, programFolder + name);
}

} // namespace

class ReadingKeysTest : public QObject {
    Q_OBJECT

private slots:
    void keyDuringReadingOnlyEndsIt_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("echo");
        // The modifier's own key pressed a moment before, as a hand does.
        QTest::addColumn<bool>("modifierFirst");
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("letter") << int(Qt::Key_B) << none << QStringList{QStringLiteral("b")} << false;
        QTest::newRow("space") << int(Qt::Key_Space) << none << QStringList{QStringLiteral("spazio")} << false;
        QTest::newRow("punctuation") << int(Qt::Key_Comma) << none << QStringList{QStringLiteral("virgola")} << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << none << QStringList{QStringLiteral("a capo")} << false;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << QStringList{} << false;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << QStringList{} << false;
        QTest::newRow("arrow") << int(Qt::Key_Right) << none << QStringList{} << false;
        // "TTSpeach" again: it stops the reading, and nothing starts it anew.
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << QStringList{} << false;
        QTest::newRow("Ctrl, then A") << int(Qt::Key_A) << ctrl << QStringList{} << true;
        QTest::newRow("Shift, then a letter") << int(Qt::Key_B) << int(Qt::ShiftModifier)
                                              << QStringList{QStringLiteral("b")} << true;
    }
    void keyDuringReadingOnlyEndsIt()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, echo);
        QFETCH(bool, modifierFirst);
        AppFixture app({.prepare = copyGreekVoiceLibrary});
        app.show();
        GreekReader &reader = *app.program->greekVoiceWindow;
        QVERIFY(reader.isReady());
        auto out = std::make_shared<PacedAudioOutput>();
        reader.setAudioOutput(out);

        // Each text spoken: when, and whether the reading's sound was still
        // going on. Speaking takes time, as a real engine's does, so that a
        // reading not yet stopped would be heard under the echo.
        QStringList spoken;
        std::optional<Clock::time_point> firstSpoken;
        SpeechWindow *speech = app.program->speechWindow.get();
        app.form().setSpeaker([&](const QString &text) {
            spoken << text;
            if (!firstSpoken)
                firstSpoken = Clock::now();
            speech->speak(text);
            std::this_thread::sleep_for(100ms);
        });

        QTextEdit *pane = app.form().unicodePane;
        const QString text = threeLines();
        setText(pane, text, 6);
        QTextCursor selection = pane->textCursor();
        selection.setPosition(6);
        selection.setPosition(text.size() - 4, QTextCursor::KeepAnchor);
        pane->setTextCursor(selection);

        // Once the reading is heard, the key is pressed (the reading runs in
        // an event loop of its own, as in the program).
        bool keySent = false;
        bool keyDone = false;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (keySent || out->writeStarts().size() < 4)
                return;
            keySent = true;
            const Qt::Key modifierKey = modifiers == Qt::ShiftModifier ? Qt::Key_Shift : Qt::Key_Control;
            auto pressKey = [&, modifierKey] {
                QTest::keyClick(pane, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                if (modifierFirst)
                    QTest::keyRelease(pane, modifierKey, Qt::KeyboardModifiers(modifiers));
                keyDone = true;
            };
            if (!modifierFirst)
                return pressKey();
            // The modifier's press comes first, in an event of its own, and
            // the reading's loop runs before the key's press arrives.
            QTest::keyPress(pane, modifierKey);
            QTimer::singleShot(50, this, pressKey);
        });
        poll.start();
        bool readingReturned = false;
        QTimer::singleShot(0, this, [&] {
            QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
            readingReturned = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(readingReturned && keyDone, 20000);
        poll.stop();
        QVERIFY2(keySent, "the reading was never heard");
        QVERIFY(!reader.isReading());

        QCOMPARE(pane->toPlainText(), text);
        QCOMPARE(pane->textCursor().anchor(), 6);
        QCOMPARE(pane->textCursor().position(), text.size() - 4);
        QCOMPARE(app.unicodeText(), text);
        QCOMPARE(spoken, echo);

        // The reading's sound ended before the echo: no block of it started
        // while the echo was being spoken.
        if (firstSpoken)
            for (Clock::time_point start : out->writeStarts())
                QVERIFY(start < *firstSpoken);

        // The reading stays ended: no sound after it.
        const std::size_t blocks = out->writeStarts().size();
        QTest::qWait(300);
        QVERIFY(!reader.isReading());
        QCOMPARE(out->writeStarts().size(), blocks);

        // The key's release is not typing either, and the next key types.
        QCoreApplication::processEvents();
        QCOMPARE(pane->toPlainText(), text);
        setCaret(pane, 0);
        QTest::keyClick(pane, Qt::Key_Space);
        QCOMPARE(pane->toPlainText(), u' ' + text);
    }

    // Ctrl+A held down repeats: the passage is read once, to its end, and
    // the repeats that come after it start nothing either.
    void heldReadingKeyReadsOnce()
    {
        AppFixture app({.prepare = copyGreekVoiceLibrary});
        app.show();
        GreekReader &reader = *app.program->greekVoiceWindow;
        QVERIFY(reader.isReady());
        auto out = std::make_shared<PacedAudioOutput>();
        reader.setAudioOutput(out);

        QTextEdit *pane = app.form().unicodePane;
        const QString word = QString::fromUtf8("μῆνιν ἄειδε");
        setText(pane, word, 0);
        QTextCursor selection = pane->textCursor();
        selection.setPosition(0);
        selection.setPosition(word.size(), QTextCursor::KeepAnchor);
        pane->setTextCursor(selection);
        app.clearSpoken();

        auto send = [&](QEvent::Type type, bool repeat) {
            QKeyEvent e(type, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"), repeat);
            QApplication::sendEvent(pane, &e);
        };
        // The repeats come as the window system sends them: a release and a
        // press, both marked as repeats, every 30 ms.
        int repeats = 0;
        QTimer repeat;
        repeat.setInterval(30);
        connect(&repeat, &QTimer::timeout, this, [&] {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
            ++repeats;
        });
        int readings = 0;
        QTimer::singleShot(0, this, [&] {
            QTest::keyPress(pane, Qt::Key_Control);
            repeat.start();
            send(QEvent::KeyPress, false);
            ++readings;
        });
        QTRY_VERIFY_WITH_TIMEOUT(readings == 1, 20000);
        QVERIFY2(repeats > 5, "the reading ended before the key repeated");
        // Read to its end: a reading that was stopped keeps its selection.
        QVERIFY(!reader.isReading());
        QVERIFY(!pane->textCursor().hasSelection());
        const std::size_t blocks = out->writeStarts().size();
        QVERIFY(blocks > 0);

        // Still held after the reading: nothing starts, nothing is said.
        const int before = repeats;
        QTRY_VERIFY(repeats > before + 5);
        repeat.stop();
        send(QEvent::KeyRelease, false);
        QTest::keyRelease(pane, Qt::Key_Control, Qt::ControlModifier);
        QTest::qWait(100);
        QVERIFY(!reader.isReading());
        QCOMPARE(out->writeStarts().size(), blocks);
        QCOMPARE(app.spoken(), QStringList{});
        QVERIFY(app.dialogs.messages.isEmpty());
        QCOMPARE(pane->toPlainText(), word);
    }

    void soundLossAndReturnAreToldOnceEach()
    {
        AppFixture app;
        app.show();
        SoundNotifier &notifier = *app.program->soundNotifier;
        SoundNotice &notice = *app.program->soundNotice;
        QVERIFY(!notice.box());

        struct Step {
            void (SoundNotifier::*signal)();
            QString text;
        };
        const Step steps[] = {
            {&SoundNotifier::soundLost, QStringLiteral("Sintesi vocale non disponibile: nessun server audio.")},
            {&SoundNotifier::soundBack, QStringLiteral("Sintesi vocale di nuovo disponibile.")},
            {&SoundNotifier::soundLost, QStringLiteral("Sintesi vocale non disponibile: nessun server audio.")},
        };
        QMessageBox *first = nullptr;
        for (const Step &step : steps) {
            (notifier.*step.signal)();
            QMessageBox *box = notice.box();
            QVERIFY(box);
            if (!first)
                first = box;
            // One box, never a pile of them; it shows the latest news and
            // leaves the window usable.
            QCOMPARE(box, first);
            QCOMPARE(app.form().findChildren<QMessageBox *>().size(), 1);
            QTRY_VERIFY(box->isVisible());
            QVERIFY(!box->isModal());
            QCOMPARE(box->text(), step.text);
            QCOMPARE(box->accessibleDescription(), step.text);
            // Active, with the keyboard on its button: what a screen reader reads.
            QTRY_VERIFY(box->isActiveWindow());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box->button(QMessageBox::Ok)));
            QVERIFY(app.dialogs.messages.isEmpty());
        }

        // Closed with Esc or Enter, it gives the keyboard back to the pane
        // that had it, text and caret unchanged.
        QTextEdit *pane = app.form().unicodePane;
        setText(pane, QStringLiteral("abc"), 2);
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            first->close();
            app.form().activateWindow();
            pane->setFocus();
            QTRY_VERIFY(app.form().isActiveWindow());
            emit notifier.soundLost();
            QTRY_VERIFY(first->isActiveWindow());
            QTest::keyClick(QApplication::focusWidget(), key);
            QTRY_VERIFY(!first->isVisible());
            QTRY_VERIFY(app.form().isActiveWindow());
            QCOMPARE(QApplication::focusWidget(), pane);
            QCOMPARE(app.unicodeText(), QStringLiteral("abc"));
            QCOMPARE(pane->textCursor().position(), 2);
        }
    }
};

QTEST_MAIN(ReadingKeysTest)
#include "ReadingKeysTest.moc"
