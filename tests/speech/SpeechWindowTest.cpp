#include <QtTest>
class SpeechWindowTest : public QObject {
    Q_OBJECT
};
QTEST_MAIN(SpeechWindowTest)
#include "SpeechWindowTest.moc"
