/*
 * Runs one worker thread that takes the newest posted state from a one-deep slot and writes or
 * removes the recovery file outside the lock. Post overwrites that slot, Wait blocks until it is
 * empty and no write is running, and the destructor lets the worker empty the slot before joining.
 */
#include "RecoveryWriter.h"

namespace punctilla::docs {

RecoveryWriter::RecoveryWriter(RecoverySlot& slot, std::function<void(const FileResult&)> done)
    : slot_(slot), done_(std::move(done)), thread_([this] { Run(); })
{
}

RecoveryWriter::~RecoveryWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void RecoveryWriter::Post(std::optional<RecoveryRecord> state)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = std::move(state);
    }
    changed_.notify_all();
}

void RecoveryWriter::Wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_ && !busy_; });
}

void RecoveryWriter::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        // The slot is checked before stopping_, so a state posted just before destruction is still
        // written.
        if (!pending_) return;  // stopping, nothing left
        std::optional<RecoveryRecord> state = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        // The lock is released for the disk work, so Post and the window never wait on a slow
        // disk.
        lock.unlock();
        FileResult result;
        if (state)
            result = slot_.Write(RecoveryBytes(*state));
        else
            slot_.Remove();
        if (done_) done_(result);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace punctilla::docs
