#pragma once
// The stand-in speech server (stand_in_speechd) as a process of the test's
// own: started at a private socket, stopped and continued with SIGSTOP and
// SIGCONT as a stuck speech-dispatcher is, killed as a crash does. The texts
// it was given are read back from its log.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class StandInSpeechProcess {
public:
    // program: the stand_in_speechd executable.
    explicit StandInSpeechProcess(std::string program) : program_(std::move(program)) {
        char dir[] = "/tmp/punctilla-speechd-XXXXXX";
        dir_ = ::mkdtemp(dir);
        socket_ = dir_ + "/speechd.sock";
        log_ = dir_ + "/texts.log";
    }
    ~StandInSpeechProcess() {
        kill();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // What SPEECHD_ADDRESS names to reach this server.
    std::string address() const { return "unix_socket:" + socket_; }
    void useForThisProcess() const { ::setenv("SPEECHD_ADDRESS", address().c_str(), 1); }

    // Starts the server (messages end after endAfterMs, as if spoken) and
    // returns when it takes connections.
    bool start(int endAfterMs = 200) {
        if (pid_ > 0) return true;
        std::vector<std::string> args = {program_, socket_, "--end-after", std::to_string(endAfterMs), "--log", log_};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
        pid_ = pid;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (takesConnections()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill();
        return false;
    }
    // Stops the process where it stands: connections are still accepted by
    // the system, nothing is answered.
    void stop() {
        if (pid_ > 0) ::kill(pid_, SIGSTOP);
    }
    void resume() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
    }
    // Ends it at once, as a crash does (stopped or not).
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool running() const { return pid_ > 0; }

    // The texts it was given, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Waits until it was given at least n texts.
    bool waitForTexts(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (texts().size() < n) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    bool takesConnections() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_.c_str());
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    std::string program_, dir_, socket_, log_;
    pid_t pid_ = -1;
};
