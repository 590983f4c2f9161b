// One typed character in the Unicode pane with contextual alignment, until
// both panes are updated: the key event through the real main window (key
// handlers, insertion, alignment of the 6-dot pane, pending events).
//
//   bench_keystroke                     all cases
//   bench_keystroke --benchmark_filter=Iliad/all
// Also: opening the whole Iliad as "Apri" does, and the first key after
// Ctrl+6 / Ctrl+8 in a program that has just opened it; a key in one long
// paragraph (keyInLongParagraph), and a file of one 50 MB line refused
// (openOneHugeLine).
// Text: Iliad book 1 and the whole Iliad from the shared corpus; single view
// (the 6-dot pane hidden, as at start) and double view.

#include "AppFixture.h"

#include "docs/DocumentFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

QString corpus(const char *name)
{
    QFile f(QStringLiteral(PUNCTILLA_CORPUS_DIR "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void typeOneCharacter(benchmark::State &state, const char *file, bool doubleView)
{
    const QString text = corpus(file);
    if (text.isEmpty())
        return state.SkipWithError("corpus not found");
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    if (doubleView)
        f.showDoubleView();
    f.unicodePane->setPlainText(text);
    QApplication::processEvents();
    // Caret in the middle of the text.
    QTextCursor c = f.unicodePane->textCursor();
    c.setPosition(f.unicodePane->document()->characterCount() / 2);
    f.unicodePane->setTextCursor(c);
    f.unicodePane->setFocus();

    for (auto _ : state) {
        QTest::keyClick(f.unicodePane, Qt::Key_A);
        QApplication::processEvents();
        state.PauseTiming();
        QTest::keyClick(f.unicodePane, Qt::Key_Backspace);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["chars"] = double(text.size());
}

// The typing path beyond the plain letter, on the same texts. "aligned":
// contextual alignment; "on-command": alignment "A comando", which leaves
// only the key handlers' own work (lookups, caret reads, passage scan).
struct TypingBench {
    AppFixture app;
    MainWindow &f;
    explicit TypingBench(const QString &text, bool sixDotActive, bool onCommand) : f((app.show(), app.form()))
    {
        f.unicodePane->setPlainText(text);
        QApplication::processEvents();
        if (sixDotActive) {
            f.activateSixDotPane();
            QApplication::processEvents();
        }
        if (onCommand)
            f.setAlignOnCommand();
        QWidget *pane = sixDotActive ? static_cast<QWidget *>(f.sixDotPane) : f.unicodePane;
        QTextDocument *doc = sixDotActive ? f.sixDotPane->document() : f.unicodePane->document();
        QTextCursor c(doc);
        c.setPosition(doc->characterCount() / 2);
        if (sixDotActive)
            f.sixDotPane->setTextCursor(c);
        else
            f.unicodePane->setTextCursor(c);
        pane->setFocus();
    }
};

// A mark key on the letter before the caret: menu refresh, key building,
// lookup, replacement of the letter (and alignment). Each press toggles the
// rough breathing on and off.
void composeMark(benchmark::State &state, const char *file, bool onCommand)
{
    const QString text = corpus(file);
    if (text.isEmpty())
        return state.SkipWithError("corpus not found");
    TypingBench b(text, false, onCommand);
    QTest::keyClick(b.f.unicodePane, Qt::Key_A);  // an alpha before the caret
    QApplication::processEvents();
    for (auto _ : state) {
        QTest::sendKeyEvent(QTest::Click, b.f.unicodePane, Qt::Key_8, QStringLiteral("("), Qt::ShiftModifier);
        QApplication::processEvents();
    }
    state.counters["chars"] = double(text.size());
}

// Times the key "a" typed into a pane; the Backspace that takes it back
// again is not timed.
void typeAndTakeBack(benchmark::State &state, QWidget *pane)
{
    for (auto _ : state) {
        QTest::keyClick(pane, Qt::Key_A);
        QApplication::processEvents();
        state.PauseTiming();
        QTest::keyClick(pane, Qt::Key_Backspace);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// A Greek letter typed into the Unicode pane with alignment on command: the
// key handler, the lookup and the insertion alone.
void typeUnicodeOnCommand(benchmark::State &state, const char *file)
{
    const QString text = corpus(file);
    if (text.isEmpty())
        return state.SkipWithError("corpus not found");
    TypingBench b(text, false, true);
    typeAndTakeBack(state, b.f.unicodePane);
    state.counters["chars"] = double(text.size());
}

// A letter typed at the very start of the Unicode pane: the pane's own
// layout then moves every paragraph after it (Qt's cost, with "on-command"
// alone), and with contextual alignment the 6-dot pane is patched there too.
void typeUnicodeAtStart(benchmark::State &state, const char *file, bool onCommand)
{
    const QString text = corpus(file);
    if (text.isEmpty())
        return state.SkipWithError("corpus not found");
    TypingBench b(text, false, onCommand);
    b.f.unicodePane->document()->pageCount();  // the layout finished, as when typing starts
    QTextCursor c = b.f.unicodePane->textCursor();
    c.setPosition(0);
    b.f.unicodePane->setTextCursor(c);
    typeAndTakeBack(state, b.f.unicodePane);
}

// A character typed into the 6-dot pane (echo with the Latin passage test,
// alignment of the Unicode pane).
void typeSixDot(benchmark::State &state, const char *file, bool onCommand)
{
    const QString text = corpus(file);
    if (text.isEmpty())
        return state.SkipWithError("corpus not found");
    TypingBench b(text, true, onCommand);
    typeAndTakeBack(state, b.f.sixDotPane);
    state.counters["chars"] = double(b.f.sixDotPane->document()->characterCount());
}

// An arrow key in either pane: the caret echo (for the 6-dot pane the
// Latin passage test and the longest code at the caret).
void arrowEcho(benchmark::State &state, const char *file, bool sixDot)
{
    const QString text = corpus(file);
    if (text.isEmpty())
        return state.SkipWithError("corpus not found");
    TypingBench b(text, sixDot, false);
    QWidget *pane = sixDot ? static_cast<QWidget *>(b.f.sixDotPane) : b.f.unicodePane;
    bool right = true;
    for (auto _ : state) {
        QTest::keyClick(pane, right ? Qt::Key_Right : Qt::Key_Left);
        QApplication::processEvents();
        right = !right;
    }
}

}  // namespace

BENCHMARK_CAPTURE(composeMark, Iliad1/aligned, "iliad1.txt", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(composeMark, Iliad1/on-command, "iliad1.txt", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(composeMark, Iliad/all/on-command, "iliad-all.txt", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeUnicodeOnCommand, Iliad1, "iliad1.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeUnicodeOnCommand, Iliad/all, "iliad-all.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeUnicodeAtStart, Iliad/all/on-command, "iliad-all.txt", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeUnicodeAtStart, Iliad/all/aligned, "iliad-all.txt", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeSixDot, Iliad1/aligned, "iliad1.txt", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeSixDot, Iliad1/on-command, "iliad1.txt", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeSixDot, Iliad/all/on-command, "iliad-all.txt", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(arrowEcho, Iliad1/unicode, "iliad1.txt", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(arrowEcho, Iliad1/sixdot, "iliad1.txt", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(arrowEcho, Iliad/all/unicode, "iliad-all.txt", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(arrowEcho, Iliad/all/sixdot, "iliad-all.txt", true)->Unit(benchmark::kMicrosecond);

namespace {

// The reverse alignment: one character typed into the 6-dot pane, the
// Unicode pane rebuilt (patched) after it. Same text as above, converted.
void typeSixDotAligned(benchmark::State &state, const char *file)
{
    const QString text = corpus(file);
    if (text.isEmpty())
        return state.SkipWithError("corpus not found");
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.unicodePane->setPlainText(text);
    QApplication::processEvents();
    f.activateSixDotPane();
    QApplication::processEvents();
    QTextCursor c = f.sixDotPane->textCursor();
    c.setPosition(f.sixDotPane->document()->characterCount() / 2);
    f.sixDotPane->setTextCursor(c);
    f.sixDotPane->setFocus();
    // The first keystroke after the switch also lays out the 6-dot pane,
    // hidden until now, and clears the formats of the text put into the
    // Unicode pane: measured apart, once.
    {
        QElapsedTimer first;
        first.start();
        QTest::keyClick(f.sixDotPane, Qt::Key_A);
        QApplication::processEvents();
        state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
        QTest::keyClick(f.sixDotPane, Qt::Key_Backspace);
        QApplication::processEvents();
    }
    for (auto _ : state) {
        QTest::keyClick(f.sixDotPane, Qt::Key_A);
        QApplication::processEvents();
        state.PauseTiming();
        QTest::keyClick(f.sixDotPane, Qt::Key_Backspace);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["chars"] = double(f.sixDotPane->document()->characterCount());
}

}  // namespace

BENCHMARK_CAPTURE(typeSixDotAligned, Iliad1, "iliad1.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeSixDotAligned, Iliad/all, "iliad-all.txt")->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_CAPTURE(typeOneCharacter, Iliad1/single, "iliad1.txt", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeOneCharacter, Iliad1/double, "iliad1.txt", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeOneCharacter, Iliad/all/single, "iliad-all.txt", false)
    ->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(typeOneCharacter, Iliad/all/double, "iliad-all.txt", true)
    ->Unit(benchmark::kMillisecond)->Iterations(20);

namespace {

// The Iliad as a Unicode document (.8xt) in a folder of its own, opened as
// "Apri" opens it (DocumentCommands::openFile) in a freshly started program:
// nothing converted or laid out before.
struct OpenedIliad {
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<AppFixture> app;

    bool write(const char *file) { return writeText(corpus(file)); }
    bool writeText(const QString &text)
    {
        if (text.isEmpty())
            return false;
        path = folder.path() + QStringLiteral("/iliade.8xt");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const std::string bytes = punctilla::docs::UnicodeDocumentBytes(text.toStdU16String());
        return f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    }
    void start()
    {
        app.reset();
        app = std::make_unique<AppFixture>();
        app->show();
        QApplication::processEvents();
    }
    void open()
    {
        app->form().documents().openFile(path);
        QApplication::processEvents();
    }
    // The Unicode pane lays its text out in steps after opening, in the
    // background: finished here, as it is by the time a user types.
    void finishLayout() { app->form().unicodePane->document()->pageCount(); }
    MainWindow &f() { return app->form(); }
    template <class Pane> void caretToMiddle(Pane *pane)
    {
        QTextCursor c = pane->textCursor();
        c.setPosition(pane->document()->characterCount() / 2);
        pane->setTextCursor(c);
    }
    // Ctrl+6 or Ctrl+8 through the window's key routing.
    void switchPanes(QWidget *from, Qt::Key key)
    {
        QTest::keyClick(from, key, Qt::ControlModifier);
        QApplication::processEvents();
    }
    void key(QWidget *pane, Qt::Key key)
    {
        QTest::keyClick(pane, key);
        QApplication::processEvents();
    }
};

// Opening the document until both panes are filled and events handled. The
// rest of the Unicode pane's layout, done in the background after that, is a
// counter (rest_of_layout_ms).
void openIliad(benchmark::State &state, const char *file)
{
    OpenedIliad d;
    if (!d.write(file))
        return state.SkipWithError("corpus not found");
    double layoutMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.start();
        state.ResumeTiming();
        d.open();
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        d.finishLayout();
        layoutMs = std::max(layoutMs, double(t.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    state.counters["chars"] = double(d.f().unicodePane->document()->characterCount());
    state.counters["rest_of_layout_ms_max"] = layoutMs;
}

// The first key after a pane switch, in a program that has just opened the
// document: Ctrl+6 and a key in the 6-dot pane ("to6": at the caret the
// switch gives, the start of the text; "to6/middle": the caret put in the
// middle first), or Ctrl+6, a key in the middle of the 6-dot pane, Ctrl+8 and
// a key in the Unicode pane ("to8", its caret in the middle). Only the key is
// timed; the switch itself is a counter (switch_ms).
void firstKeyAfterSwitch(benchmark::State &state, const char *file, bool backToUnicode, bool middle = false)
{
    OpenedIliad d;
    if (!d.write(file))
        return state.SkipWithError("corpus not found");
    double switchMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.start();
        d.open();
        d.finishLayout();
        MainWindow &f = d.f();
        d.caretToMiddle(f.unicodePane);
        QElapsedTimer t;
        t.start();
        d.switchPanes(f.unicodePane, Qt::Key_6);
        QWidget *pane = f.sixDotPane;
        if (middle)
            d.caretToMiddle(f.sixDotPane);
        if (backToUnicode) {
            d.caretToMiddle(f.sixDotPane);
            d.key(f.sixDotPane, Qt::Key_A);
            t.start();
            d.switchPanes(f.sixDotPane, Qt::Key_8);
            pane = f.unicodePane;
        }
        switchMs = std::max(switchMs, double(t.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
        d.key(pane, Qt::Key_A);
    }
    state.counters["switch_ms_max"] = switchMs;
}

// One paragraph of `length` characters: book 1 of the Iliad with its line
// breaks made spaces, over and over.
QString longParagraph(qsizetype length)
{
    QString verses = corpus("iliad1.txt");
    verses.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
    if (verses.isEmpty())
        return {};
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += verses.left(length - text.size());
    return text;
}

// A document of one paragraph of range(0) characters (up to the longest the
// panes take): opened as "Apri" opens it (open_ms, the layout after it
// included), then a key typed in the middle of the Unicode pane or, after
// Ctrl+6, of the 6-dot pane.
void keyInLongParagraph(benchmark::State &state, bool sixDot)
{
    OpenedIliad d;
    if (!d.writeText(longParagraph(state.range(0))))
        return state.SkipWithError("corpus not found");
    d.start();
    QElapsedTimer t;
    t.start();
    d.open();
    d.finishLayout();
    state.counters["open_ms"] = double(t.nsecsElapsed()) / 1e6;
    MainWindow &f = d.f();
    QWidget *pane = f.unicodePane;
    d.caretToMiddle(f.unicodePane);
    if (sixDot) {
        d.switchPanes(f.unicodePane, Qt::Key_6);
        d.caretToMiddle(f.sixDotPane);
        pane = f.sixDotPane;
    }
    for (auto _ : state) {
        d.key(pane, Qt::Key_A);
        state.PauseTiming();
        d.key(pane, Qt::Key_Backspace);
        state.ResumeTiming();
    }
}

// This process's resident memory (VmRSS) or its peak (VmHWM), in MB.
double residentMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// The peak of resident memory starts again from what is resident now.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A file of 50 MB of Greek in one line (UTF-8), opened as "Apri" opens it:
// refused, since no pane takes such a paragraph; the time until the message,
// and how far the memory of the program rose above what it was before
// (peak_mb_above; the file is written in pieces, so that its text is never
// in memory whole).
void openOneHugeLine(benchmark::State &state)
{
    OpenedIliad d;
    const QByteArray piece = longParagraph(1'000'000).toUtf8();
    if (piece.isEmpty())
        return state.SkipWithError("corpus not found");
    d.path = d.folder.path() + QStringLiteral("/una-riga.txt");
    QFile f(d.path);
    if (!f.open(QIODevice::WriteOnly))
        return state.SkipWithError("file not written");
    while (f.size() < 50'000'000)
        if (f.write(piece) != piece.size())
            return state.SkipWithError("file not written");
    f.close();
    d.start();
    double above = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = residentMb("VmRSS:");
        resetPeakMemory();
        state.ResumeTiming();
        d.open();
        state.PauseTiming();
        above = std::max(above, residentMb("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.counters["messages"] = double(d.app->dialogs.messages.size());
    state.counters["peak_mb_above"] = above;
}

}  // namespace

BENCHMARK(openOneHugeLine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(keyInLongParagraph, unicode, false)
    ->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(keyInLongParagraph, sixdot, true)
    ->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(openIliad, Iliad/all, "iliad-all.txt")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(firstKeyAfterSwitch, Iliad/all/to6, "iliad-all.txt", false)
    ->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(firstKeyAfterSwitch, Iliad/all/to6/middle, "iliad-all.txt", false, true)
    ->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(firstKeyAfterSwitch, Iliad/all/to8, "iliad-all.txt", true)
    ->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
