// One typed character in the Unicode pane with contextual alignment, until
// both panes are updated: the key event through the real main window (key
// handlers, insertion, alignment of the 6-dot pane, pending events).
//
//   bench_keystroke                     all cases
//   bench_keystroke --benchmark_filter=Iliad/all
// Text: Iliad book 1 and the whole Iliad from the shared corpus; single view
// (the 6-dot pane hidden, as at start) and double view.

#include "AppFixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

QString corpus(const char *name)
{
    QFile f(QStringLiteral(PUNCTILLA_SHARED_DIR "/corpus/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void typeOneCharacter(benchmark::State &state, const char *file, bool doubleView)
{
    const QString text = corpus(file);
    if (text.isEmpty()) {
        state.SkipWithError("corpus not found");
        return;
    }
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    if (doubleView)
        f.testodoppio1Click();
    f.RichEdit1->setPlainText(text);
    QApplication::processEvents();
    // Caret in the middle of the text.
    QTextCursor c = f.RichEdit1->textCursor();
    c.setPosition(f.RichEdit1->document()->characterCount() / 2);
    f.RichEdit1->setTextCursor(c);
    f.RichEdit1->setFocus();

    for (auto _ : state) {
        QTest::keyClick(f.RichEdit1, Qt::Key_A);
        QApplication::processEvents();
        state.PauseTiming();
        QTest::keyClick(f.RichEdit1, Qt::Key_Backspace);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["chars"] = double(text.size());
}

}  // namespace

BENCHMARK_CAPTURE(typeOneCharacter, Iliad1/single, "iliad1.txt", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeOneCharacter, Iliad1/double, "iliad1.txt", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeOneCharacter, Iliad/all/single, "iliad-all.txt", false)
    ->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(typeOneCharacter, Iliad/all/double, "iliad-all.txt", true)
    ->Unit(benchmark::kMillisecond)->Iterations(20);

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
