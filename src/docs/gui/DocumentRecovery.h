#pragma once
// The recovery room: keeps the unsaved text of both panes in this window's
// recovery file (see docs/RecoveryFile.h), and at the start offers back the
// text that windows which ended without saving left there.
//
// Fed by the panes' own change reports: the file is written two seconds after
// a change (at most every two seconds while the user types), at once when the
// active pane is switched and when the process is asked to end; it is removed
// when nothing is left unsaved (a save, "Nuovo", "Apri") and when the window
// closes normally. The writing runs on a thread of its own.

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

#include "docs/RecoveryFile.h"

class DocumentCommands;

namespace punctilla::docs {
class RecoveryWriter;
}

class DocumentRecovery : public QObject {
    Q_OBJECT
public:
    // `folder`: where the recovery files are kept; `processId` names this
    // window's file.
    DocumentRecovery(DocumentCommands &documents, const QString &folder, qint64 processId,
                     QObject *parent = nullptr);
    ~DocumentRecovery() override;

    // Interval between a change and its writing (ms).
    static constexpr int kDelayMs = 2000;

    // Asks about each text left by a window that is gone, newest first: Yes
    // recovers it into this window (and stops asking), No deletes it, Cancel
    // keeps it for a later start. Spoken and in a box.
    void offerLeftWork();
    // Puts a recovered state into the window: texts, carets, changed flags,
    // active pane, language, document path and name, caption.
    void recover(const punctilla::docs::RecoveryRecord &record);

    // The state of the window as it would be kept now; nothing when no pane
    // holds unsaved text.
    std::optional<punctilla::docs::RecoveryRecord> currentState();

    // Writes (or removes) the file soon, on the writer's thread.
    void keepNow();
    // Writes (or removes) the file before returning: the process is ending.
    void keepBeforeExit();
    // The window closes normally (its questions answered): nothing is kept.
    void discard();

    // This window's recovery file; empty while none was written.
    QString filePath() const;
    QString folder() const { return folder_; }

private:
    void changed();
    void reportFailure(const QString &reason);

    DocumentCommands &documents_;
    QString folder_;
    std::unique_ptr<punctilla::docs::RecoverySlot> slot_;
    std::unique_ptr<punctilla::docs::RecoveryWriter> writer_;
    QTimer timer_;
    bool failureReported_ = false;
    std::atomic<bool> lastWriteOk_ = true;  // the outcome of the last write or removal
};
