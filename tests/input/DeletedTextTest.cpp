// What a screen reader is told when text leaves a pane: the removed text
// itself, for the key's own pane and for the other pane that follows it.

#include "AppFixture.h"

#include <QAccessible>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

struct TextEvent {
    QObject *object = nullptr;
    QAccessible::Event type = QAccessible::TextInserted;
    int position = 0;
    QString removed, inserted;
};

QList<TextEvent> recorded;

// Stands for the platform's bridge: it gets what the program lets through.
void recordTextEvent(QAccessibleEvent *event)
{
    TextEvent e{event->object(), event->type()};
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto *ins = static_cast<QAccessibleTextInsertEvent *>(event);
        e.position = ins->changePosition();
        e.inserted = ins->textInserted();
        break;
    }
    case QAccessible::TextRemoved: {
        auto *rem = static_cast<QAccessibleTextRemoveEvent *>(event);
        e.position = rem->changePosition();
        e.removed = rem->textRemoved();
        break;
    }
    case QAccessible::TextUpdated: {
        auto *upd = static_cast<QAccessibleTextUpdateEvent *>(event);
        e.position = upd->changePosition();
        e.removed = upd->textRemoved();
        e.inserted = upd->textInserted();
        break;
    }
    default:
        return;
    }
    recorded << e;
}

// A typed character as the keyboard gives it.
void type(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        if (c == u'\n')
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(Qt::Key_A + (c.unicode() - 'a')), QString(c),
                                Qt::NoModifier);
    }
}

// Replays the events a pane sent over its text before the key: each one must
// name the text really removed, and together they must give the text after it.
void checkEventsOfPane(QObject *pane, const QTextDocument *doc, QString text)
{
    for (const TextEvent &e : std::as_const(recorded)) {
        if (e.object != pane)
            continue;
        QCOMPARE(e.removed, text.mid(e.position, e.removed.size()));
        text.replace(e.position, e.removed.size(), e.inserted);
    }
    QCOMPARE(text, doc->toRawText());
}

// The offscreen platform has no accessibility bridge, so Qt's text panes send
// nothing and Qt delivers no event; this sends what they send on a desktop: the inserted text and,
// for the removed text, as many blanks.
// What Qt does with an event while accessibility is on: hand it to the
// installed update handler.
void deliver(QAccessibleEvent *event)
{
    const QAccessible::UpdateHandler handler = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(handler);
    if (handler)
        handler(event);
}

void sendTextEventsLikeQt(QWidget *pane, QTextDocument *doc)
{
    QObject::connect(doc, &QTextDocument::contentsChange, pane, [pane, doc](int from, int removed, int added) {
        QTextCursor c(doc);
        c.setPosition(from);
        c.setPosition(std::min(doc->characterCount() - 1, from + added), QTextCursor::KeepAnchor);
        const QString inserted = c.selectedText();
        const QString blanks(removed, u' ');
        if (removed == 0) {
            QAccessibleTextInsertEvent e(pane, from, inserted);
            deliver(&e);
        } else if (added == 0) {
            QAccessibleTextRemoveEvent e(pane, from, blanks);
            deliver(&e);
        } else {
            QAccessibleTextUpdateEvent e(pane, from, blanks, inserted);
            deliver(&e);
        }
    });
}

}  // namespace

class DeletedTextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void deletionSendsTheDeletedText_data();
    void deletionSendsTheDeletedText();
};

void DeletedTextTest::initTestCase()
{
    QAccessible::installUpdateHandler(recordTextEvent);
}

void DeletedTextTest::deletionSendsTheDeletedText_data()
{
    QTest::addColumn<bool>("sixDot");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("caret");  // -1: at the end
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("removed");

    const QString alpha = QStringLiteral("\u03b1"), beta = QStringLiteral("\u03b2");
    QTest::newRow("Backspace over alpha") << false << "a" << -1 << false << int(Qt::Key_Backspace) << alpha;
    QTest::newRow("Delete before beta") << false << "ab" << 1 << false << int(Qt::Key_Delete) << beta;
    QTest::newRow("Backspace over a line break")
        << false << "a\nb" << 2 << false << int(Qt::Key_Backspace) << QString(QChar::ParagraphSeparator);
    QTest::newRow("Backspace over a selection")
        << false << "ab" << -1 << true << int(Qt::Key_Backspace) << alpha + beta;
    QTest::newRow("Backspace in the 6-dot pane") << true << "ab" << -1 << false << int(Qt::Key_Backspace)
                                                  << QStringLiteral("b");
    QTest::newRow("Delete in the 6-dot pane") << true << "ab" << 0 << false << int(Qt::Key_Delete)
                                               << QStringLiteral("a");
}

void DeletedTextTest::deletionSendsTheDeletedText()
{
    QFETCH(bool, sixDot);
    QFETCH(QString, typed);
    QFETCH(int, caret);
    QFETCH(bool, selectAll);
    QFETCH(int, key);
    QFETCH(QString, removed);

    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    sendTextEventsLikeQt(f.unicodePane, f.unicodePane->document());
    sendTextEventsLikeQt(f.sixDotPane, f.sixDotPane->document());
    QWidget *pane = f.unicodePane;
    if (sixDot) {
        QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
        QVERIFY(f.sixDotPane->hasFocus());
        pane = f.sixDotPane;
    }
    type(pane, typed);
    if (sixDot) {
        QTextCursor c = f.sixDotPane->textCursor();
        if (caret >= 0)
            c.setPosition(caret);
        if (selectAll)
            c.select(QTextCursor::Document);
        f.sixDotPane->setTextCursor(c);
    } else {
        QTextCursor c = f.unicodePane->textCursor();
        if (caret >= 0)
            c.setPosition(caret);
        if (selectAll)
            c.select(QTextCursor::Document);
        f.unicodePane->setTextCursor(c);
    }
    QCoreApplication::processEvents();
    const QString unicodeBefore = f.unicodePane->document()->toRawText();
    const QString sixDotBefore = f.sixDotPane->document()->toRawText();
    recorded.clear();

    QTest::keyClick(pane, Qt::Key(key));
    QCoreApplication::processEvents();

    const auto own = std::find_if(recorded.cbegin(), recorded.cend(), [&](const TextEvent &e) {
        return e.object == pane && !e.removed.isEmpty();
    });
    QVERIFY2(own != recorded.cend(), qPrintable(QStringLiteral("no removal was reported among %1 events").arg(recorded.size())));
    QCOMPARE(own->removed, removed);
    checkEventsOfPane(f.unicodePane, f.unicodePane->document(), unicodeBefore);
    checkEventsOfPane(f.sixDotPane, f.sixDotPane->document(), sixDotBefore);
}

QTEST_MAIN(DeletedTextTest)
#include "DeletedTextTest.moc"
