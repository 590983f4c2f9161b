#pragma once
// One connection to speech-dispatcher and the one thread that talks to it.
//
// Every call of the client library may wait on the server, for ever when the
// server is stuck (stopped, or hung): the link's thread makes them, and whoever
// asks gives up after a time limit of its own choosing. A link given up on is
// left to its thread, which closes the connection and ends whenever the
// library lets it go; nothing else waits for that.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

// One lock and one wake-up, shared by a speech engine instance and its links,
// so that its thread can wait for its own work and for the server's news at
// once.
struct SpeechHub {
    std::mutex mutex;
    std::condition_variable changed;
};

class DispatcherLink {
public:
    enum class Phase { Connecting, Ready, Gone };

    // Starts connecting, on the link's own thread.
    static std::shared_ptr<DispatcherLink> start(std::shared_ptr<SpeechHub> hub, int volume);

    // With the hub's lock held:
    Phase phase() const { return phase_; }
    std::chrono::steady_clock::time_point startedAt() const { return started_; }
    // True (once) when the server said that the message ended or was cancelled.
    bool takeEnded(std::size_t messageId) { return ended_.erase(messageId) > 0; }

    // Without the hub's lock: the server's answer within the limit, or
    // nothing when it did not answer in time, failed or has gone.
    // Speaks the UTF-8 text at speech-dispatcher's rate; the message's id.
    std::optional<int> say(const std::string& utf8, int rate, std::chrono::milliseconds limit);
    // Cancels this client's speech.
    bool cancel(std::chrono::milliseconds limit);
    // Asks the server something that needs an answer: is it still there?
    bool ping(std::chrono::milliseconds limit);

    // Without the hub's lock. The server is stuck: its connection is cut so
    // that a call waiting on it returns, and the link is closed.
    void abandon();
    // The link is not needed any more: its thread cancels the speech, closes
    // the connection and ends, however long the server takes.
    void close();

    // Told by the client library's event thread.
    void messageEnded(std::size_t messageId);

    explicit DispatcherLink(std::shared_ptr<SpeechHub> hub, int volume);

private:
    enum class Kind { Say, Cancel, Ping };
    struct Request {
        unsigned long long serial;
        Kind kind;
        std::string text;
        int rate;
    };
    std::optional<int> call(Kind kind, const std::string& text, int rate, std::chrono::milliseconds limit);
    void run(std::shared_ptr<DispatcherLink> self);

    std::shared_ptr<SpeechHub> hub_;
    int volume_;
    std::chrono::steady_clock::time_point started_;
    // Under the hub's lock.
    Phase phase_ = Phase::Connecting;
    bool abandoned_ = false, closing_ = false;
    int socket_ = -1;
    std::deque<Request> requests_;
    std::map<unsigned long long, int> answers_;
    unsigned long long nextSerial_ = 1;
    std::set<std::size_t> ended_;
};
