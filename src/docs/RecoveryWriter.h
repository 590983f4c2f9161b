#pragma once
// Writes a window's recovery file on a thread of its own, so that a slow or
// stuck disk never stops the window. Only the newest state counts: a state
// handed over while an older one still waits replaces it.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "RecoveryFile.h"

namespace punctilla::docs {

class RecoveryWriter {
public:
    // `slot` outlives the writer. `done` is called on the writer's thread
    // after each write or removal, with its outcome.
    RecoveryWriter(RecoverySlot& slot, std::function<void(const FileResult&)> done);
    // Finishes what was handed over, then ends the thread.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // The state to keep: a record to write, or nothing (the file is removed).
    void Post(std::optional<RecoveryRecord> state);
    // Returns once everything handed over is on disk (or has failed).
    void Wait();

private:
    void Run();

    RecoverySlot& slot_;
    std::function<void(const FileResult&)> done_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::optional<RecoveryRecord>> pending_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace punctilla::docs
