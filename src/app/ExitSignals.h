#pragma once
// The signals that ask the program to end (SIGTERM at logout or shutdown,
// SIGHUP when the terminal or the session goes, SIGINT from a terminal's
// Ctrl+C), handed to the event loop instead of ending the process at once:
// the handler only writes the signal's number into a pipe, which the loop
// reads. So the unsaved text can be kept before the process ends.

#include <QObject>

class QSocketNotifier;

class ExitSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers (one instance at a time); the destructor puts
    // the previous ones back.
    explicit ExitSignals(QObject *parent = nullptr);
    ~ExitSignals() override;

    // Ends the process by `signalNumber` as if it had not been caught, so
    // that whoever started it sees how it ended.
    [[noreturn]] static void endBy(int signalNumber);

signals:
    // Emitted in the event loop for each signal received.
    void received(int signalNumber);

private:
    void readPipe();
    QSocketNotifier *notifier_ = nullptr;
};
