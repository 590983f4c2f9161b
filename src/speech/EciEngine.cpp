#include "EciEngine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tables/CodePage.h"
#include "DispatcherLink.h"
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
// While speech-dispatcher speaks a text, how often it is asked whether it is
// still there (a stuck server never says that the text ended).
constexpr auto serverCheck = std::chrono::seconds(1);
// How often a missing speech-dispatcher is looked for again, at most.
constexpr auto serverRetry = std::chrono::milliseconds(250);

using Clock = std::chrono::steady_clock;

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

// One text to speak.
struct Utterance {
    std::string utf8;
    int speed = 50;
    bool kept = false;             // eciSynchronize: heard to its end (hub's lock)
    std::atomic<bool> cut{false};  // stopped: no longer to be heard
};

struct EciEngine::Instance {
    EciRoute route = EciRoute::Direct;  // the route asked for
    std::shared_ptr<SpeechHub> hub = std::make_shared<SpeechHub>();

    // Under the hub's lock.
    std::map<int, int> params{{eciLanguageDialect, eciStandardItalian}};
    std::map<int, int> voiceParams{{eciSpeed, 50}};
    std::string pending;  // Windows-1252 text added since the last synthesis
    std::deque<std::shared_ptr<Utterance>> waiting;
    std::shared_ptr<Utterance> current;  // being spoken
    bool quit = false;
    bool voiceEnded = false;
    // The connection to speech-dispatcher in use or being made.
    std::shared_ptr<DispatcherLink> link;
    Clock::time_point lastAttempt{};

    // The direct route's output; null when espeak-ng is not there.
    std::shared_ptr<IAudioOutput> output;
    std::thread voice;
    int stopperId = 0;

    bool speaking() const { return (current && !current->cut) || !waiting.empty(); }
    bool serverReady() const { return link && link->phase() == DispatcherLink::Phase::Ready; }

    void report(bool heard) {
        bool ended;
        {
            std::lock_guard lock(hub->mutex);
            ended = quit;
        }
        if (!ended) SoundStatus::report(this, heard);
    }

    void voiceLoop();
    void speak(Utterance& u);
    std::shared_ptr<DispatcherLink> usableLink(const Utterance& u);
    bool speakThroughServer(DispatcherLink& link, Utterance& u);
    void giveUp(const std::shared_ptr<DispatcherLink>& stuck);
    void speakDirect(const Utterance& u);
    void stop(bool everything);
    void startLink() {
        lastAttempt = Clock::now();
        link = DispatcherLink::start(hub, dispatcherVolume);
    }
};

// The voice: speaks the waiting texts one after another, never on the
// caller's thread.
void EciEngine::Instance::voiceLoop() {
    std::unique_lock lock(hub->mutex);
    for (;;) {
        hub->changed.wait(lock, [&] { return quit || !waiting.empty(); });
        if (quit) break;
        current = std::move(waiting.front());
        waiting.pop_front();
        std::shared_ptr<Utterance> u = current;
        lock.unlock();
        speak(*u);
        lock.lock();
        current.reset();
        hub->changed.notify_all();
    }
    voiceEnded = true;
    hub->changed.notify_all();
}

void EciEngine::Instance::speak(Utterance& u) {
    if (route != EciRoute::Direct) {
        if (std::shared_ptr<DispatcherLink> l = usableLink(u)) {
            if (speakThroughServer(*l, u)) return;
            // Stuck or gone: the text (what is left of it) goes the direct way.
            giveUp(l);
        }
    }
    if (u.cut) return;
    if (output)
        speakDirect(u);
    else
        report(false);
}

// The connection to speak through, when a server answers; looks for the
// server again when it is due. A connection just begun is waited for a
// little, so that a server that answers takes the speech from the first text.
std::shared_ptr<DispatcherLink> EciEngine::Instance::usableLink(const Utterance& u) {
    std::unique_lock lock(hub->mutex);
    if ((!link || link->phase() == DispatcherLink::Phase::Gone) && Clock::now() - lastAttempt >= serverRetry)
        startLink();
    if (!link) return nullptr;
    std::shared_ptr<DispatcherLink> l = link;
    hub->changed.wait_until(lock, l->startedAt() + serverAnswerLimit,
                            [&] { return quit || u.cut || l->phase() != DispatcherLink::Phase::Connecting; });
    return l->phase() == DispatcherLink::Phase::Ready ? l : nullptr;
}

// Speaks the text through speech-dispatcher and waits for its end (or cuts
// it when it is stopped). False when the server did not answer in time or
// has gone.
bool EciEngine::Instance::speakThroughServer(DispatcherLink& l, Utterance& u) {
    const std::optional<int> id = l.say(u.utf8, dispatcherRateForSpeed(u.speed), serverAnswerLimit);
    if (!id) return false;
    report(true);
    // A server that never says the text ended is not waited for longer than
    // the text could take at the slowest rate.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::seconds(10) + std::chrono::milliseconds(150) * static_cast<long>(u.utf8.size());
    Clock::time_point nextCheck = Clock::now() + serverCheck;
    std::unique_lock lock(hub->mutex);
    for (;;) {
        if (l.takeEnded(static_cast<std::size_t>(*id))) return true;
        if (u.cut || quit) {
            lock.unlock();
            return l.cancel(serverAnswerLimit);
        }
        if (l.phase() == DispatcherLink::Phase::Gone) return false;
        const auto now = Clock::now();
        if (now >= deadline) return true;
        if (now >= nextCheck) {
            lock.unlock();
            if (!l.ping(serverAnswerLimit)) return false;
            lock.lock();
            nextCheck = Clock::now() + serverCheck;
            continue;
        }
        hub->changed.wait_until(lock, std::min(deadline, nextCheck));
    }
}

void EciEngine::Instance::giveUp(const std::shared_ptr<DispatcherLink>& stuck) {
    stuck->abandon();
    std::lock_guard lock(hub->mutex);
    if (link == stuck) {
        link.reset();
        lastAttempt = Clock::now();
    }
}

void EciEngine::Instance::speakDirect(const Utterance& u) {
    auto stale = [&] { return u.cut.load(); };
    bool wrote = false, told = false;
    for (const std::string& piece : splitText(u.utf8)) {
        if (stale()) break;
        std::vector<int16_t> samples;
        int rate = 0;
        EspeakRequest request{piece, "it", espeakRateForSpeed(u.speed), stale};
        espeakSynthesize(request, samples, &rate);
        if (rate <= 0) break;
        for (int16_t& s : samples) s = static_cast<int16_t>(s * directGain);
        const AudioFormat format{rate, 1};
        for (std::size_t done = 0; done < samples.size() && !stale();) {
            std::size_t n = std::min(playBlock, samples.size() - done);
            const bool ok = output->write(format, samples.data() + done, n);
            if (!told) {
                report(ok);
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

// Stops the speech that may be stopped (everything: all of it) and forgets
// the texts waiting and the text added. The voice notices at once; the
// caller does not wait for it.
void EciEngine::Instance::stop(bool everything) {
    std::lock_guard lock(hub->mutex);
    pending.clear();
    std::deque<std::shared_ptr<Utterance>> kept;
    for (auto& u : waiting)
        if (u->kept && !everything)
            kept.push_back(std::move(u));
        else
            u->cut = true;
    waiting.swap(kept);
    if (current && (everything || !current->kept)) current->cut = true;
    hub->changed.notify_all();
}

EciEngine::EciEngine(EciOptions options) : options_(std::move(options)) {}

EciEngine::~EciEngine() {
    for (auto& in : instances_) {
        SoundStop::remove(in->stopperId);
        in->stop(true);
        std::shared_ptr<DispatcherLink> link;
        {
            std::unique_lock lock(in->hub->mutex);
            in->quit = true;
            link = std::move(in->link);
            in->hub->changed.notify_all();
            // A voice held by a stuck sound server is left behind: it owns
            // what it uses, and the program does not wait for it.
            in->hub->changed.wait_for(lock, std::chrono::seconds(2), [&] { return in->voiceEnded; });
        }
        if (link) link->close();
        if (in->voice.joinable()) {
            bool ended;
            {
                std::lock_guard lock(in->hub->mutex);
                ended = in->voiceEnded;
            }
            if (ended)
                in->voice.join();
            else
                in->voice.detach();
        }
        SoundStatus::forget(in.get());
    }
}

ECIHand EciEngine::eciNew() {
    auto in = std::make_shared<Instance>();
    in->route = options_.route;
    Instance* raw = in.get();
    auto serverAnswered = [&] {
        // The server is given the same time to answer as for any text.
        std::unique_lock lock(raw->hub->mutex);
        raw->hub->changed.wait_until(lock, raw->link->startedAt() + serverAnswerLimit,
                                     [&] { return raw->link->phase() != DispatcherLink::Phase::Connecting; });
        return raw->serverReady();
    };
    if (options_.route != EciRoute::Direct) {
        std::lock_guard lock(raw->hub->mutex);
        raw->startLink();
    }
    bool espeak = false;
    if (options_.route != EciRoute::SpeechDispatcher) {
        // espeak-ng must be there with its Italian voice, for the direct
        // route now or when the server goes away or gets stuck.
        std::vector<int16_t> none;
        int rate = 0;
        espeak = espeakSynthesize({"", "it", espeakRateForSpeed(50), {}}, none, &rate);
        if (espeak)
            raw->output = options_.output ? options_.output
                                          : std::shared_ptr<IAudioOutput>(makeSystemAudioOutput("Punctilla"));
    }
    // A server that answers takes the speech from the first text on; one
    // that is stuck costs the start no more than the time limit.
    const bool server = options_.route != EciRoute::Direct && serverAnswered();
    if (!espeak && !server) {
        if (raw->link) raw->link->abandon();
        return nullptr;
    }
    raw->voice = std::thread([in] { in->voiceLoop(); });
    raw->stopperId = SoundStop::add([raw] { raw->stop(true); });
    instances_.push_back(std::move(in));
    return raw;
}

EciEngine::Instance* EciEngine::find(ECIHand h) const {
    for (const auto& in : instances_)
        if (in.get() == h) return in.get();
    return nullptr;
}

bool EciEngine::eciSpeaking(ECIHand h) {
    Instance* in = find(h);
    if (!in) return false;
    std::lock_guard lock(in->hub->mutex);
    return in->speaking();
}

bool EciEngine::eciStop(ECIHand h) {
    Instance* in = find(h);
    if (!in) return false;
    in->stop(false);
    return true;
}

int EciEngine::eciSetParam(ECIHand h, int param, int value) {
    Instance* in = find(h);
    if (!in) return -1;
    std::lock_guard lock(in->hub->mutex);
    auto [it, inserted] = in->params.try_emplace(param, 0);
    int previous = it->second;
    it->second = value;
    return previous;
}

int EciEngine::eciSetVoiceParam(ECIHand h, int voice, int param, int value) {
    Instance* in = find(h);
    if (!in || voice != eciActiveVoice) return -1;
    std::lock_guard lock(in->hub->mutex);
    auto [it, inserted] = in->voiceParams.try_emplace(param, 0);
    int previous = it->second;
    it->second = value;
    return previous;
}

bool EciEngine::eciAddText(ECIHand h, const char* text) {
    Instance* in = find(h);
    if (!in || !text) return false;
    std::lock_guard lock(in->hub->mutex);
    in->pending += text;
    return true;
}

bool EciEngine::eciSynthesize(ECIHand h) {
    Instance* in = find(h);
    if (!in) return false;
    const std::u16string text = [&] {
        std::lock_guard lock(in->hub->mutex);
        std::string pending;
        pending.swap(in->pending);
        return DecodeWindows1252(pending);
    }();
    auto u = std::make_shared<Utterance>();
    u->utf8 = EncodeUtf8(text);
    std::lock_guard lock(in->hub->mutex);
    u->speed = in->voiceParams[eciSpeed];
    // Without espeak-ng only a server can speak: it must be there.
    if (!in->output && !in->serverReady()) return false;
    if (u->utf8.empty()) return true;
    in->waiting.push_back(std::move(u));
    while (in->waiting.size() > maxWaitingTexts) {
        in->waiting.front()->cut = true;
        in->waiting.pop_front();
    }
    in->hub->changed.notify_all();
    return true;
}

bool EciEngine::eciSynchronize(ECIHand h) {
    Instance* in = find(h);
    if (!in) return false;
    std::lock_guard lock(in->hub->mutex);
    if (in->current && !in->current->cut) in->current->kept = true;
    for (auto& u : in->waiting) u->kept = true;
    return true;
}

EciRoute EciEngine::route(ECIHand h) const {
    Instance* in = find(h);
    if (!in) return EciRoute::Automatic;
    std::lock_guard lock(in->hub->mutex);
    return in->serverReady() ? EciRoute::SpeechDispatcher : EciRoute::Direct;
}

bool EciEngine::waitUntilSilent(ECIHand h, std::chrono::milliseconds timeout) const {
    Instance* in = find(h);
    if (!in) return true;
    std::unique_lock lock(in->hub->mutex);
    return in->hub->changed.wait_for(lock, timeout, [&] { return !in->current && in->waiting.empty(); });
}

std::unique_ptr<IEciEngine> makeEciEngine(EciOptions options) {
    return std::make_unique<EciEngine>(std::move(options));
}
