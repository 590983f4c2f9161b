#pragma once
// A real PulseAudio server of the test's own: a private runtime folder, one
// null sink, and a listener on the sink's monitor that tells when sound is
// heard. The server can be killed (as a crash does) and started again at
// the same address.

#include <fcntl.h>
#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class PrivatePulseServer {
public:
    using Clock = std::chrono::steady_clock;

    // The server program, when it is installed.
    static std::string program() {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        for (std::size_t start = 0; start <= dirs.size();) {
            std::size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            std::string candidate = dirs.substr(start, end - start) + "/pulseaudio";
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            start = end + 1;
        }
        return {};
    }

    PrivatePulseServer() {
        char dir[] = "/tmp/punctilla-pulse-XXXXXX";
        dir_ = ::mkdtemp(dir);
        socket_ = dir_ + "/native";
    }
    ~PrivatePulseServer() {
        kill();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // What PULSE_SERVER names to reach this server.
    std::string address() const { return "unix:" + socket_; }
    // Points the process's PulseAudio clients at this server.
    void useForThisProcess() const { ::setenv("PULSE_SERVER", address().c_str(), 1); }

    // Starts the server and returns when it takes connections.
    bool start() {
        if (pid_ > 0) return true;
        const std::string exe = program();
        if (exe.empty()) return false;
        std::vector<std::string> args = {exe,
                                         "-n",
                                         "--daemonize=no",
                                         "--exit-idle-time=-1",
                                         "--use-pid-file=no",
                                         "--disable-shm=yes",
                                         "-L",
                                         "module-null-sink sink_name=out",
                                         "-L",
                                         "module-native-protocol-unix auth-anonymous=1 socket=" + socket_};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("XDG_RUNTIME_DIR=", 0) == 0 || v.rfind("HOME=", 0) == 0 || v.rfind("PULSE_", 0) == 0)
                continue;
            env.push_back(v);
        }
        env.push_back("XDG_RUNTIME_DIR=" + dir_);
        env.push_back("HOME=" + dir_);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = dir_ + "/server.log";
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed) return false;
        pid_ = pid;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            if (takesConnections()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill();
        return false;
    }

    // Ends the server at once, as a crash does.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // Stops the server where it stands (SIGSTOP), as a stuck server is:
    // connections are still taken by the system, nothing is answered.
    void stop() {
        if (pid_ > 0) ::kill(pid_, SIGSTOP);
    }
    void resume() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
    }

    bool running() const { return pid_ > 0; }

private:
    bool takesConnections() const {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_.c_str());
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    std::string dir_, socket_;
    pid_t pid_ = -1;
};

// Records the null sink's monitor in 10 ms pieces and remembers when sound
// (anything above a whisper) was last heard.
class MonitorListener {
public:
    using Clock = std::chrono::steady_clock;

    explicit MonitorListener(const std::string& address) {
        pa_sample_spec spec{PA_SAMPLE_S16LE, 22050, 1};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(10 * 1000, &spec));
        int error = 0;
        stream_ = pa_simple_new(address.c_str(), "Punctilla test",
                                PA_STREAM_RECORD, "out.monitor", "monitor", &spec, nullptr, &attr, &error);
        if (!stream_) return;
        thread_ = std::thread([this] { listen(); });
        warmUp(address);
    }
    ~MonitorListener() {
        quit_ = true;
        if (thread_.joinable()) thread_.join();
        if (stream_) pa_simple_free(stream_);
    }
    bool ok() const { return stream_ != nullptr; }

    // Waits until sound is heard after `since`; the time from `since` to
    // the first loud piece, or nothing when none came before the timeout.
    std::optional<std::chrono::milliseconds> waitForSound(Clock::time_point since,
                                                          std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            if (auto t = firstLoudAfter(since)) return std::chrono::duration_cast<std::chrono::milliseconds>(*t - since);
            if (Clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The last time sound was heard.
    std::optional<Clock::time_point> lastLoud() {
        std::lock_guard lock(mutex_);
        if (loud_.empty()) return std::nullopt;
        return loud_.back();
    }
    // Waits until no sound has been heard for `quiet`; the time of the last
    // loud piece, or nothing when sound goes on past the timeout.
    std::optional<Clock::time_point> waitForSilence(std::chrono::milliseconds quiet,
                                                   std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            auto last = lastLoud();
            if (!last || Clock::now() - *last > quiet) return last ? *last : Clock::time_point{};
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

private:
    // A null sink that has just got a listener on its monitor takes a
    // second or two to render the next stream; a short silence played first
    // leaves only the delay that the program under test adds.
    static void warmUp(const std::string& address) {
        pa_sample_spec spec{PA_SAMPLE_S16LE, 22050, 1};
        pa_buffer_attr attr{};
        attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(20 * 1000, &spec));
        int error = 0;
        pa_simple* s = pa_simple_new(address.c_str(), "Punctilla test", PA_STREAM_PLAYBACK, nullptr, "warm-up",
                                     &spec, nullptr, &attr, &error);
        if (!s) return;
        std::vector<int16_t> silence(2205);
        pa_simple_write(s, silence.data(), silence.size() * 2, &error);
        pa_simple_drain(s, &error);
        pa_simple_free(s);
    }

    std::optional<Clock::time_point> firstLoudAfter(Clock::time_point since) {
        std::lock_guard lock(mutex_);
        for (auto t : loud_)
            if (t >= since) return t;
        return std::nullopt;
    }
    void listen() {
        std::vector<int16_t> piece(220);
        while (!quit_) {
            int error = 0;
            if (pa_simple_read(stream_, piece.data(), piece.size() * 2, &error) < 0) return;
            const auto now = Clock::now();
            int peak = 0;
            for (int16_t s : piece) peak = std::max(peak, std::abs(int(s)));
            if (peak > 300) {
                std::lock_guard lock(mutex_);
                loud_.push_back(now);
            }
        }
    }

    pa_simple* stream_ = nullptr;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::mutex mutex_;
    std::vector<Clock::time_point> loud_;
};
