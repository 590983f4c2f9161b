#include "EciEngine.h"

#include <libspeechd.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tables/CodePage.h"
#include "EspeakGuard.h"

int espeakRateForSpeed(int speed) {
    long long wpm = 175 + (static_cast<long long>(speed) - 50) * 5 / 2;
    return static_cast<int>(std::clamp<long long>(wpm, 80, 450));
}

int dispatcherRateForSpeed(int speed) {
    long long rate = (static_cast<long long>(speed) - 50) * 2;
    return static_cast<int>(std::clamp<long long>(rate, -100, 100));
}

namespace {

constexpr std::size_t maxPieceBytes = 400;   // text synthesized in one go
constexpr std::size_t playBlock = 1024;      // samples written between stop checks
// espeak-ng's Italian peaks about -1 dBFS; this brings it to about -3 dBFS,
// the level of the Greek voice.
constexpr double directGain = 0.79;

// Splits UTF-8 text into pieces of at most about maxPieceBytes, preferring
// to cut after sentence marks, then after blanks, never inside a character.
std::vector<std::string> splitText(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        if (text.size() - start <= maxPieceBytes) {
            pieces.push_back(text.substr(start));
            break;
        }
        std::size_t limit = start + maxPieceBytes;
        std::size_t cut = std::string::npos;
        for (std::size_t i = limit; i > start + maxPieceBytes / 2; --i) {
            char c = text[i - 1];
            if (c == '.' || c == '!' || c == '?' || c == ';' || c == '\n') {
                cut = i;
                break;
            }
        }
        if (cut == std::string::npos)
            for (std::size_t i = limit; i > start; --i)
                if (text[i - 1] == ' ' || text[i - 1] == '\t') {
                    cut = i;
                    break;
                }
        if (cut == std::string::npos) {
            cut = limit;
            while (cut > start + 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        }
        pieces.push_back(text.substr(start, cut - start));
        start = cut;
    }
    return pieces;
}

}  // namespace

struct EciEngine::Instance {
    EciRoute route = EciRoute::Direct;  // the route asked for
    std::map<int, int> params{{eciLanguageDialect, eciStandardItalian}};
    std::map<int, int> voiceParams{{eciSpeed, 50}};
    std::string pending;  // Windows-1252 text added since the last synthesis

    std::mutex mutex;
    std::condition_variable changed;

    // Direct route: a worker thread synthesizes and plays queued texts.
    struct Job {
        std::string utf8;
        int wordsPerMinute;
        uint64_t generation;
    };
    std::shared_ptr<IAudioOutput> output;
    std::thread worker;
    std::deque<Job> jobs;
    bool busy = false;
    bool quit = false;
    std::atomic<uint64_t> generation{0};

    // Speech-dispatcher route. Only the user-interface thread drops the
    // connection (when the server has gone); only the helper thread sets a
    // new one and closes the dropped ones.
    SPDConnection* connection = nullptr;
    std::set<std::size_t> queued, finished;
    std::size_t queuedChars = 0;  // text sent since the server was last idle
    std::thread helper;
    bool reconnectWanted = false;
    std::vector<SPDConnection*> dropped;
    std::chrono::steady_clock::time_point lastAttempt{};
    int stopperId = 0;

    uint64_t runningGeneration = 0;  // of the job the worker is on

    // A job that was stopped is no longer speech, even while the worker is
    // still cutting it off.
    bool speaking() const {
        return (busy && runningGeneration == generation.load()) || !jobs.empty() || !queued.empty();
    }

    // Forgets the messages that have ended (an end may be told before
    // spd_say has even returned the message's id).
    void forgetFinished() {
        for (auto it = queued.begin(); it != queued.end();)
            it = finished.erase(*it) ? queued.erase(it) : std::next(it);
    }

    void workerLoop();
    void run(const Job& job);
    void dispatcherEvent(std::size_t msgId, SPDNotificationType type);

    bool hasDirect() const { return worker.joinable(); }
    void startDirect(std::shared_ptr<IAudioOutput> out) {
        output = std::move(out);
        worker = std::thread([this] { workerLoop(); });
    }
    void attach(SPDConnection* c);
    void drop(SPDConnection* c);
    void askForServer();
    void helperLoop();
    void stopAll();
};

namespace {

// speech-dispatcher's callbacks carry no user data, only the client id.
struct DispatcherClients {
    std::mutex mutex;
    std::map<std::size_t, EciEngine::Instance*> byId;
};
DispatcherClients& dispatcherClients() {
    static DispatcherClients clients;
    return clients;
}

void onDispatcherEvent(std::size_t msgId, std::size_t clientId, SPDNotificationType type) {
    DispatcherClients& clients = dispatcherClients();
    std::lock_guard lock(clients.mutex);
    auto it = clients.byId.find(clientId);
    if (it != clients.byId.end()) it->second->dispatcherEvent(msgId, type);
}

}  // namespace

void EciEngine::Instance::dispatcherEvent(std::size_t msgId, SPDNotificationType type) {
    if (type != SPD_EVENT_END && type != SPD_EVENT_CANCEL) return;
    std::lock_guard lock(mutex);
    finished.insert(msgId);
    forgetFinished();
    changed.notify_all();
}

void EciEngine::Instance::workerLoop() {
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return quit || !jobs.empty(); });
        if (quit) return;
        Job job = std::move(jobs.front());
        jobs.pop_front();
        busy = true;
        runningGeneration = job.generation;
        lock.unlock();
        run(job);
        lock.lock();
        busy = false;
        changed.notify_all();
    }
}

void EciEngine::Instance::run(const Job& job) {
    auto stale = [&] { return generation.load() != job.generation; };
    bool wrote = false, told = false;
    for (const std::string& piece : splitText(job.utf8)) {
        if (stale()) break;
        std::vector<int16_t> samples;
        int rate = 0;
        EspeakRequest request{piece, "it", job.wordsPerMinute, stale};
        espeakSynthesize(request, samples, &rate);
        if (rate <= 0) break;
        for (int16_t& s : samples) s = static_cast<int16_t>(s * directGain);
        const AudioFormat format{rate, 1};
        for (std::size_t done = 0; done < samples.size() && !stale();) {
            std::size_t n = std::min(playBlock, samples.size() - done);
            const bool ok = output->write(format, samples.data() + done, n);
            if (!told) {
                SoundStatus::report(this, ok);
                told = true;
            }
            if (!ok) return;  // no server: the next text looks for it again
            wrote = true;
            done += n;
        }
    }
    if (!wrote) return;
    if (stale())
        output->discard();
    else
        output->drain();
}

EciEngine::EciEngine(EciOptions options) : options_(std::move(options)) {}

EciEngine::~EciEngine() {
    for (auto& owned : instances_) {
        Instance* in = owned.get();
        SoundStop::remove(in->stopperId);
        {
            std::lock_guard lock(in->mutex);
            in->quit = true;
            in->jobs.clear();
            ++in->generation;
        }
        in->changed.notify_all();
        if (in->worker.joinable()) in->worker.join();
        if (in->helper.joinable()) in->helper.join();
        {
            std::lock_guard lock(dispatcherClients().mutex);
            for (auto it = dispatcherClients().byId.begin(); it != dispatcherClients().byId.end();)
                it = it->second == in ? dispatcherClients().byId.erase(it) : std::next(it);
        }
        if (in->connection) {
            spd_cancel(in->connection);
            spd_close(in->connection);
        }
        for (SPDConnection* c : in->dropped) spd_close(c);
        SoundStatus::forget(in);
    }
}

namespace {

SPDConnection* openDispatcher() {
    // The client library writes to its socket without guarding against a
    // server that went away: that must not end the program (and the user's
    // unsaved text) with SIGPIPE.
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
    }
    char* error = nullptr;
    SPDConnection* c = spd_open2("punctilla", "main", nullptr, SPD_MODE_THREADED, nullptr, 0, &error);
    std::free(error);
    if (!c) return nullptr;
    // speech-dispatcher's usual volume (100) clips espeak-ng's Italian at
    // 0 dBFS; this one peaks about -3 dBFS, like the Greek voice.
    spd_set_volume(c, dispatcherVolume);
    c->callback_end = onDispatcherEvent;
    c->callback_cancel = onDispatcherEvent;
    spd_set_notification_on(c, SPD_END);
    spd_set_notification_on(c, SPD_CANCEL);
    spd_set_language(c, "it");
    return c;
}

// How often a missing speech-dispatcher is looked for again, at most.
constexpr auto serverRetry = std::chrono::milliseconds(250);

}  // namespace

void EciEngine::Instance::attach(SPDConnection* c) {
    {
        std::lock_guard lock(dispatcherClients().mutex);
        dispatcherClients().byId[static_cast<std::size_t>(spd_get_client_id(c))] = this;
    }
    std::lock_guard lock(mutex);
    connection = c;
    // Ends told by an earlier server are about its own messages.
    finished.clear();
}

// The server behind c has gone: its messages will never end, and the next
// texts take the direct route until a server answers again.
void EciEngine::Instance::drop(SPDConnection* c) {
    std::lock_guard lock(mutex);
    if (connection != c) return;
    connection = nullptr;
    dropped.push_back(c);
    finished.insert(queued.begin(), queued.end());
    forgetFinished();
    changed.notify_all();
}

// Lets the helper thread look for the server, at most once per serverRetry.
void EciEngine::Instance::askForServer() {
    std::lock_guard lock(mutex);
    const auto now = std::chrono::steady_clock::now();
    if (connection || reconnectWanted || now - lastAttempt < serverRetry) return;
    lastAttempt = now;
    reconnectWanted = true;
    changed.notify_all();
}

// Connecting and closing can wait on a server that is slow or gone: never
// on the user's keys.
void EciEngine::Instance::helperLoop() {
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return quit || reconnectWanted || !dropped.empty(); });
        if (quit) return;
        std::vector<SPDConnection*> toClose;
        toClose.swap(dropped);
        const bool connect = reconnectWanted && !connection;
        reconnectWanted = false;
        lock.unlock();
        for (SPDConnection* c : toClose) spd_close(c);
        if (SPDConnection* c = connect ? openDispatcher() : nullptr) attach(c);
        lock.lock();
    }
}

// Stops speech at once on both routes and forgets queued text.
void EciEngine::Instance::stopAll() {
    SPDConnection* c;
    {
        std::lock_guard lock(mutex);
        c = connection;
    }
    if (c && spd_cancel(c) != 0) drop(c);
    // The worker notices within one block of sound and drops what the
    // device still holds; the caller does not wait for it.
    std::lock_guard lock(mutex);
    finished.insert(queued.begin(), queued.end());
    forgetFinished();
    ++generation;
    jobs.clear();
    pending.clear();
    changed.notify_all();
}

ECIHand EciEngine::eciNew() {
    auto in = std::make_unique<Instance>();
    in->route = options_.route;
    Instance* raw = in.get();
    if (options_.route != EciRoute::Direct) {
        if (SPDConnection* c = openDispatcher())
            raw->attach(c);
        else if (options_.route == EciRoute::SpeechDispatcher)
            return nullptr;
    }
    if (options_.route != EciRoute::SpeechDispatcher) {
        // espeak-ng must be there with its Italian voice, for the direct
        // route now or when the server goes away.
        std::vector<int16_t> none;
        int rate = 0;
        const bool espeak = espeakSynthesize({"", "it", espeakRateForSpeed(50), {}}, none, &rate);
        if (!espeak && !raw->connection) return nullptr;
        if (espeak)
            raw->startDirect(options_.output ? options_.output
                                             : std::shared_ptr<IAudioOutput>(makeSystemAudioOutput("Punctilla")));
    }
    if (options_.route != EciRoute::Direct) raw->helper = std::thread([raw] { raw->helperLoop(); });
    raw->stopperId = SoundStop::add([raw] { raw->stopAll(); });
    instances_.push_back(std::move(in));
    return instances_.back().get();
}

EciEngine::Instance* EciEngine::find(ECIHand h) const {
    for (const auto& in : instances_)
        if (in.get() == h) return in.get();
    return nullptr;
}

bool EciEngine::eciSpeaking(ECIHand h) {
    Instance* in = find(h);
    if (!in) return false;
    std::lock_guard lock(in->mutex);
    return in->speaking();
}

bool EciEngine::eciStop(ECIHand h) {
    Instance* in = find(h);
    if (!in) return false;
    in->stopAll();
    return true;
}

int EciEngine::eciSetParam(ECIHand h, int param, int value) {
    Instance* in = find(h);
    if (!in) return -1;
    std::lock_guard lock(in->mutex);
    auto [it, inserted] = in->params.try_emplace(param, 0);
    int previous = it->second;
    it->second = value;
    return previous;
}

int EciEngine::eciSetVoiceParam(ECIHand h, int voice, int param, int value) {
    Instance* in = find(h);
    if (!in || voice != eciActiveVoice) return -1;
    std::lock_guard lock(in->mutex);
    auto [it, inserted] = in->voiceParams.try_emplace(param, 0);
    int previous = it->second;
    it->second = value;
    return previous;
}

bool EciEngine::eciAddText(ECIHand h, const char* text) {
    Instance* in = find(h);
    if (!in || !text) return false;
    std::lock_guard lock(in->mutex);
    in->pending += text;
    return true;
}

bool EciEngine::eciSynthesize(ECIHand h) {
    Instance* in = find(h);
    if (!in) return false;
    std::unique_lock lock(in->mutex);
    const std::string utf8 = EncodeUtf8(DecodeWindows1252(in->pending));
    in->pending.clear();
    const int speed = in->voiceParams[eciSpeed];
    SPDConnection* c = in->connection;
    lock.unlock();
    if (c) {
        spd_set_language(c, "it");
        spd_set_voice_rate(c, dispatcherRateForSpeed(speed));
        const int id = spd_say(c, SPD_TEXT, utf8.c_str());
        if (id > 0) {
            lock.lock();
            if (!in->speaking()) in->queuedChars = 0;
            in->queued.insert(static_cast<std::size_t>(id));
            in->forgetFinished();
            in->queuedChars += utf8.size();
            lock.unlock();
            SoundStatus::report(in, true);
            return true;
        }
        in->drop(c);
    }
    if (in->route != EciRoute::Direct) in->askForServer();
    if (!in->hasDirect()) {
        SoundStatus::report(in, false);
        return false;
    }
    lock.lock();
    in->jobs.push_back({utf8, espeakRateForSpeed(speed), in->generation.load()});
    in->changed.notify_all();
    return true;
}

bool EciEngine::eciSynchronize(ECIHand h) {
    Instance* in = find(h);
    if (!in) return false;
    std::unique_lock lock(in->mutex);
    if (!in->queued.empty()) {
        // A server that went away never says the text ended: wait no longer
        // than the text could take at the slowest rate.
        const auto limit = std::chrono::seconds(10) + std::chrono::milliseconds(150) * in->queuedChars;
        if (in->changed.wait_for(lock, limit, [&] { return !in->speaking(); })) return true;
        in->finished.insert(in->queued.begin(), in->queued.end());
        in->forgetFinished();
        return false;
    }
    in->changed.wait(lock, [&] { return !in->speaking(); });
    return true;
}

EciRoute EciEngine::route(ECIHand h) const {
    Instance* in = find(h);
    if (!in) return EciRoute::Automatic;
    std::lock_guard lock(in->mutex);
    return in->connection ? EciRoute::SpeechDispatcher : EciRoute::Direct;
}

std::unique_ptr<IEciEngine> makeEciEngine(EciOptions options) {
    return std::make_unique<EciEngine>(std::move(options));
}
