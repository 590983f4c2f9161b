#pragma once
// A small stand-in for speech-dispatcher: it speaks the SSIP protocol on a
// local socket, answers as the real server does, and tells what it was
// asked. Run inside a test (a thread per client) or as a process of its own
// (stand_in_speechd), which a test can stop with SIGSTOP as a stuck server
// is stopped.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class StandInSpeechServer {
public:
    // At a socket of its own, or at the given path (a server that comes back
    // where the last one was).
    explicit StandInSpeechServer(const std::string& path = {}) {
        if (path.empty()) {
            char dir[] = "/tmp/punctilla-ssip-XXXXXX";
            dir_ = ::mkdtemp(dir);
            path_ = dir_ + "/speechd.sock";
        } else {
            path_ = path;
        }
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.c_str());
        ::unlink(path_.c_str());
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 8);
        acceptor_ = std::thread([this] { acceptClients(); });
    }
    ~StandInSpeechServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            for (auto& [fd, id] : clients_) ::shutdown(fd, SHUT_RDWR);
            threads.swap(threads_);
        }
        ended_.notify_all();
        for (auto& t : threads) t.join();
        if (ender_.joinable()) ender_.join();
        ::unlink(path_.c_str());
        if (!dir_.empty()) ::rmdir(dir_.c_str());
    }

    std::string address() const { return "unix_socket:" + path_; }
    const std::string& path() const { return path_; }

    std::vector<std::string> commands() {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    std::vector<std::string> texts() {
        std::lock_guard lock(mutex_);
        return texts_;
    }
    bool received(const std::string& command) {
        auto c = commands();
        return std::find(c.begin(), c.end(), command) != c.end();
    }
    // Waits until at least n texts came; false when they did not in time.
    bool waitForTexts(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [&] { return texts_.size() >= n; });
    }
    // The message has been spoken to its end.
    void finish(int msgId) {
        int fd = -1;
        std::string client;
        {
            std::lock_guard lock(mutex_);
            auto it = owners_.find(msgId);
            if (it == owners_.end()) return;
            fd = it->second;
            client = clients_.count(fd) ? clients_[fd] : std::string();
            owners_.erase(it);
        }
        trace("ENDED " + std::to_string(msgId));
        send(fd, "702-" + std::to_string(msgId) + "\r\n702-" + client + "\r\n702 END\r\n");
    }
    int lastMessage() {
        std::lock_guard lock(mutex_);
        return nextId_ - 1;
    }
    // Messages queued and neither ended nor cancelled.
    std::size_t outstanding() {
        std::lock_guard lock(mutex_);
        return owners_.size();
    }

    // Every message ends at once, before its id is even sent back (as a
    // very short text may).
    std::atomic<bool> endAtOnce{false};
    // Every message ends this long after it came, as if spoken (0: only
    // finish() ends it).
    void endAfter(std::chrono::milliseconds speaking) {
        std::lock_guard lock(mutex_);
        speaking_ = speaking;
        if (!ender_.joinable()) ender_ = std::thread([this] { endSpokenMessages(); });
    }
    // Each text, as it comes, also goes to this file, one line each.
    void logTextsTo(const std::string& file) {
        std::lock_guard lock(mutex_);
        log_ = file;
    }
    // Everything that happens goes to this file, one line each, after the
    // time of the monotonic clock in milliseconds: "<ms> COMMAND <line>",
    // "<ms> QUEUED <id> <text>", "<ms> ENDED <id>", "<ms> CANCELED <id>".
    void traceTo(const std::string& file) {
        std::lock_guard lock(mutex_);
        trace_ = file;
    }

private:
    void trace(const std::string& what) {
        std::string file;
        {
            std::lock_guard lock(mutex_);
            file = trace_;
        }
        if (file.empty()) return;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::lock_guard lock(traceMutex_);
        if (FILE* f = std::fopen(file.c_str(), "a")) {
            std::fprintf(f, "%lld %s\n", static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000,
                         what.c_str());
            std::fclose(f);
        }
    }

    void send(int fd, const std::string& s) {
        std::lock_guard lock(writeMutex_);
        if (fd >= 0) (void)!::write(fd, s.data(), s.size());
    }

    void acceptClients() {
        for (;;) {
            const int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) return;
            std::lock_guard lock(mutex_);
            if (quit_) {
                ::close(c);
                return;
            }
            clients_[c] = std::to_string(nextClient_++);
            threads_.emplace_back([this, c] { serve(c); });
        }
    }

    void endSpokenMessages() {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            ended_.wait_for(lock, std::chrono::milliseconds(5));
            const auto now = std::chrono::steady_clock::now();
            std::vector<int> due;
            for (const auto& [id, at] : queuedAt_)
                if (owners_.count(id) && now - at >= speaking_) due.push_back(id);
            for (int id : due) queuedAt_.erase(id);
            lock.unlock();
            for (int id : due) finish(id);
            lock.lock();
        }
    }

    void serve(int c) {
        std::string buffer, data;
        bool inData = false;
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(c, chunk, sizeof chunk);
            if (n <= 0) break;
            buffer.append(chunk, n);
            for (std::size_t end; (end = buffer.find("\r\n")) != std::string::npos;) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                if (inData) {
                    if (line == ".") {
                        inData = false;
                        queued(c, data);
                    } else {
                        if (!data.empty()) data += "\n";
                        data += line.rfind("..", 0) == 0 ? line.substr(1) : line;
                    }
                    continue;
                }
                std::string client;
                {
                    std::lock_guard lock(mutex_);
                    commands_.push_back(line);
                    client = clients_[c];
                }
                trace("COMMAND " + line);
                if (line == "speak" || line == "SPEAK") {
                    inData = true;
                    data.clear();
                    send(c, "230 OK RECEIVING DATA\r\n");
                } else if (line == "HISTORY GET CLIENT_ID") {
                    send(c, "245-" + client + "\r\n245 OK CLIENT ID SENT\r\n");
                } else if (line == "CANCEL SELF") {
                    std::vector<int> cancelled;
                    {
                        std::lock_guard lock(mutex_);
                        for (auto it = owners_.begin(); it != owners_.end();)
                            if (it->second == c) {
                                cancelled.push_back(it->first);
                                it = owners_.erase(it);
                            } else {
                                ++it;
                            }
                    }
                    send(c, "210 OK CANCELED\r\n");
                    for (int id : cancelled) trace("CANCELED " + std::to_string(id));
                    for (int id : cancelled)
                        send(c, "703-" + std::to_string(id) + "\r\n703-" + client + "\r\n703 CANCELED\r\n");
                } else {
                    send(c, "200 OK\r\n");
                }
            }
        }
        std::lock_guard lock(mutex_);
        for (auto it = owners_.begin(); it != owners_.end();)
            it = it->second == c ? owners_.erase(it) : std::next(it);
        clients_.erase(c);
        ::close(c);
    }

    void queued(int c, const std::string& text) {
        int id;
        std::string log;
        {
            std::lock_guard lock(mutex_);
            texts_.push_back(text);
            id = nextId_++;
            owners_[id] = c;
            queuedAt_[id] = std::chrono::steady_clock::now();
            log = log_;
        }
        arrived_.notify_all();
        trace("QUEUED " + std::to_string(id) + " " + text);
        if (!log.empty())
            if (FILE* f = std::fopen(log.c_str(), "a")) {
                std::fprintf(f, "%s\n", text.c_str());
                std::fclose(f);
            }
        if (endAtOnce) finish(id);
        send(c, "225-" + std::to_string(id) + "\r\n225 OK MESSAGE QUEUED\r\n");
    }

    std::string dir_, path_, log_, trace_;
    int listener_ = -1;
    std::thread acceptor_, ender_;
    std::vector<std::thread> threads_;
    std::mutex mutex_, writeMutex_, traceMutex_;
    std::condition_variable arrived_, ended_;
    std::map<int, std::string> clients_;  // socket -> client id
    std::map<int, int> owners_;           // outstanding message -> its client's socket
    std::map<int, std::chrono::steady_clock::time_point> queuedAt_;
    std::chrono::milliseconds speaking_{0};
    std::vector<std::string> commands_, texts_;
    int nextId_ = 100;
    int nextClient_ = 7;
    bool quit_ = false;
};
