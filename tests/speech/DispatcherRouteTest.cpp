// The speech-dispatcher route, against a small stand-in server on a local
// socket that speaks the SSIP protocol and tells us what it was asked.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EciEngine.h"

namespace {

class FakeSpeechServer {
public:
    // At a socket of its own, or at the given path (a server that comes back
    // where the last one was).
    explicit FakeSpeechServer(const std::string& path = {}) {
        if (path.empty()) {
            char dir[] = "/tmp/punctilla-ssip-XXXXXX";
            dir_ = mkdtemp(dir);
            path_ = dir_ + "/speechd.sock";
        } else {
            path_ = path;
        }
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.c_str());
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 1);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeSpeechServer() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        {
            std::lock_guard lock(mutex_);
            if (client_ >= 0) shutdown(client_, SHUT_RDWR);
        }
        thread_.join();
        if (client_ >= 0) close(client_);
        unlink(path_.c_str());
        if (!dir_.empty()) rmdir(dir_.c_str());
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
    // The message has been spoken to its end.
    void finish(int msgId) { send("702-" + std::to_string(msgId) + "\r\n702-" + clientId + "\r\n702 END\r\n"); }
    int lastMessage() {
        std::lock_guard lock(mutex_);
        return nextId_ - 1;
    }

    const std::string clientId = "7";
    std::atomic<bool> endAtOnce{false};

private:
    void send(const std::string& s) {
        std::lock_guard lock(writeMutex_);
        if (client_ >= 0) (void)!write(client_, s.data(), s.size());
    }

    void serve() {
        int c = accept(listener_, nullptr, nullptr);
        if (c < 0) return;
        {
            std::lock_guard lock(mutex_);
            client_ = c;
        }
        std::string buffer, data;
        bool inData = false;
        char chunk[4096];
        for (;;) {
            ssize_t n = read(c, chunk, sizeof chunk);
            if (n <= 0) return;
            buffer.append(chunk, n);
            for (std::size_t end; (end = buffer.find("\r\n")) != std::string::npos;) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                if (inData) {
                    if (line == ".") {
                        inData = false;
                        int id;
                        {
                            std::lock_guard lock(mutex_);
                            texts_.push_back(data);
                            id = nextId_++;
                            outstanding_.push_back(id);
                        }
                        // A very short text may end before its id reaches the client.
                        if (endAtOnce) {
                            {
                                std::lock_guard lock(mutex_);
                                outstanding_.pop_back();
                            }
                            finish(id);
                        }
                        send("225-" + std::to_string(id) + "\r\n225 OK MESSAGE QUEUED\r\n");
                    } else {
                        if (!data.empty()) data += "\n";
                        data += line.rfind("..", 0) == 0 ? line.substr(1) : line;
                    }
                    continue;
                }
                {
                    std::lock_guard lock(mutex_);
                    commands_.push_back(line);
                }
                if (line == "speak" || line == "SPEAK") {
                    inData = true;
                    data.clear();
                    send("230 OK RECEIVING DATA\r\n");
                } else if (line == "HISTORY GET CLIENT_ID") {
                    send("245-" + clientId + "\r\n245 OK CLIENT ID SENT\r\n");
                } else if (line == "CANCEL SELF") {
                    std::vector<int> cancelled;
                    {
                        std::lock_guard lock(mutex_);
                        cancelled.swap(outstanding_);
                    }
                    send("210 OK CANCELED\r\n");
                    for (int id : cancelled)
                        send("703-" + std::to_string(id) + "\r\n703-" + clientId + "\r\n703 CANCELED\r\n");
                } else {
                    send("200 OK\r\n");
                }
            }
        }
    }

    std::string dir_, path_;
    int listener_ = -1;
    int client_ = -1;
    std::thread thread_;
    std::mutex mutex_, writeMutex_;
    std::vector<std::string> commands_, texts_;
    std::vector<int> outstanding_;
    int nextId_ = 100;
};

struct AddressForTest {
    explicit AddressForTest(const std::string& a) { ::setenv("SPEECHD_ADDRESS", a.c_str(), 1); }
    ~AddressForTest() { ::unsetenv("SPEECHD_ADDRESS"); }
};

}  // namespace

TEST(DispatcherRoute, SpeaksThroughTheServerWhenOneAnswers) {
    FakeSpeechServer server;
    AddressForTest address(server.address());
    // No audio of our own on this route.
    auto out = std::make_shared<CaptureAudioOutput>();
    EciEngine engine({EciRoute::Automatic, out});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(engine.route(h), EciRoute::SpeechDispatcher);
    EXPECT_TRUE(server.received("SET SELF LANGUAGE it"));
    EXPECT_TRUE(server.received("SET SELF VOLUME " + std::to_string(dispatcherVolume)));

    engine.eciSetParam(h, eciLanguageDialect, eciStandardItalian);
    engine.eciSetVoiceParam(h, eciActiveVoice, eciSpeed, 80);
    engine.eciAddText(h, "perch\xE9 ");
    engine.eciAddText(h, "\x80 5");
    EXPECT_TRUE(engine.eciSynthesize(h));
    EXPECT_TRUE(server.received("SET SELF RATE 60"));
    EXPECT_TRUE(server.received("SET SELF PRIORITY TEXT"));
    ASSERT_EQ(server.texts().size(), 1u);
    EXPECT_EQ(server.texts()[0], "perch\xC3\xA9 \xE2\x82\xAC 5");  // Windows-1252 arrives as UTF-8
    EXPECT_TRUE(engine.eciSpeaking(h));

    // eciSynchronize returns only when the server says the text has ended.
    const int id = server.lastMessage();
    std::atomic<bool> ended{false};
    std::thread speaker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ended = true;
        server.finish(id);
    });
    EXPECT_TRUE(engine.eciSynchronize(h));
    EXPECT_TRUE(ended);
    speaker.join();
    EXPECT_FALSE(engine.eciSpeaking(h));

    // A new text, then a stop: cancelled on the server, no longer speaking.
    engine.eciAddText(h, "secondo");
    engine.eciSynthesize(h);
    EXPECT_TRUE(engine.eciSpeaking(h));
    engine.eciStop(h);
    EXPECT_TRUE(server.received("CANCEL SELF"));
    EXPECT_FALSE(engine.eciSpeaking(h));
    EXPECT_TRUE(engine.eciSynchronize(h));
    EXPECT_EQ(out->writeCount(), 0);
}

TEST(DispatcherRoute, ServerThatGoesAwayDoesNotEndTheProgram) {
    // With the automatic route espeak-ng takes over at once; with the server
    // as the only route the texts are refused. Neither ends with SIGPIPE.
    for (EciRoute route : {EciRoute::Automatic, EciRoute::SpeechDispatcher}) {
        SCOPED_TRACE(static_cast<int>(route));
        auto server = std::make_unique<FakeSpeechServer>();
        AddressForTest address(server->address());
        auto out = std::make_shared<CaptureAudioOutput>();
        EciEngine engine({route, out});
        ECIHand h = engine.eciNew();
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(engine.route(h), EciRoute::SpeechDispatcher);
        server.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const bool fallsBack = route == EciRoute::Automatic;
        for (int i = 0; i < 3; ++i) {
            engine.eciStop(h);
            engine.eciSetVoiceParam(h, eciActiveVoice, eciSpeed, 50);
            engine.eciAddText(h, "nessuno ascolta");
            EXPECT_EQ(engine.eciSynthesize(h), fallsBack);
            engine.eciSynchronize(h);
        }
        EXPECT_FALSE(engine.eciSpeaking(h));
        EXPECT_EQ(engine.route(h), EciRoute::Direct);
        EXPECT_EQ(out->samples().empty(), !fallsBack);
    }
}

TEST(DispatcherRoute, ServerThatComesBackTakesTheSpeechBack) {
    char dir[] = "/tmp/punctilla-ssip-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string path = std::string(dir) + "/speechd.sock";
    auto server = std::make_unique<FakeSpeechServer>(path);
    AddressForTest address(server->address());
    auto out = std::make_shared<CaptureAudioOutput>();
    EciEngine engine({EciRoute::Automatic, out});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    auto say = [&](const char* text) {
        engine.eciStop(h);
        engine.eciAddText(h, text);
        return engine.eciSynthesize(h);
    };
    EXPECT_TRUE(say("primo"));
    EXPECT_EQ(server->texts(), std::vector<std::string>{"primo"});

    // The server vanishes: the very next text is spoken by espeak-ng.
    server.reset();
    EXPECT_TRUE(say("secondo"));
    engine.eciSynchronize(h);
    EXPECT_EQ(engine.route(h), EciRoute::Direct);
    EXPECT_GT(out->samples().size(), 0u);

    // It comes back at the same address: within a few texts speech goes to
    // it again, and espeak-ng falls silent.
    FakeSpeechServer again(path);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (again.texts().empty() && std::chrono::steady_clock::now() < deadline) {
        EXPECT_TRUE(say("di nuovo"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(again.texts(), std::vector<std::string>{"di nuovo"});
    EXPECT_EQ(engine.route(h), EciRoute::SpeechDispatcher);
    EXPECT_TRUE(again.received("SET SELF LANGUAGE it"));
    EXPECT_TRUE(again.received("SET SELF VOLUME " + std::to_string(dispatcherVolume)));
    engine.eciStop(h);
    engine.eciSynchronize(h);
    out->clear();
    EXPECT_TRUE(say("ultimo"));
    EXPECT_EQ(again.texts().back(), "ultimo");
    engine.eciStop(h);
    engine.eciSynchronize(h);
    EXPECT_TRUE(out->samples().empty());
    rmdir(dir);
}

TEST(DispatcherRoute, TextThatEndsBeforeItsIdArrivesIsNotWaitedForever) {
    FakeSpeechServer server;
    server.endAtOnce = true;
    AddressForTest address(server.address());
    EciEngine engine({EciRoute::Automatic, std::make_shared<SilentAudioOutput>()});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(engine.route(h), EciRoute::SpeechDispatcher);
    for (const char* text : {"a", "b", "c"}) {
        engine.eciAddText(h, text);
        EXPECT_TRUE(engine.eciSynthesize(h));
        EXPECT_TRUE(engine.eciSynchronize(h));  // false would mean it gave up waiting
        EXPECT_FALSE(engine.eciSpeaking(h));
    }
}
