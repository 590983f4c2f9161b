// Speech timings: how soon a typed letter's name is heard (from the call to
// the first sound handed to the output), how long eciSynthesize keeps the
// interface thread, and how long the Greek voice takes for one word.

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "EciEngine.h"
#include "TTSLatGre.h"

namespace {

// Counts writes and lets the caller wait for the next one.
class SignallingOutput final : public IAudioOutput {
public:
    bool write(const AudioFormat&, const int16_t*, std::size_t) override {
        std::lock_guard lock(mutex_);
        ++writes_;
        written_.notify_all();
        return true;
    }
    void drain() override {}
    void discard() override {}
    int writes() {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    void waitBeyond(int count) {
        std::unique_lock lock(mutex_);
        written_.wait(lock, [&] { return writes_ > count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable written_;
    int writes_ = 0;
};

void BM_EchoToFirstSound(benchmark::State& state) {
    auto out = std::make_shared<SignallingOutput>();
    EciEngine engine({EciRoute::Direct, out});
    ECIHand h = engine.eciNew();
    for (auto _ : state) {
        const int before = out->writes();
        if (engine.eciSpeaking(h)) engine.eciStop(h);
        engine.eciSetParam(h, eciLanguageDialect, eciStandardItalian);
        engine.eciSetVoiceParam(h, eciActiveVoice, eciSpeed, 50);
        engine.eciAddText(h, "alfa");
        engine.eciSynthesize(h);
        out->waitBeyond(before);
    }
    engine.waitUntilSilent(h, std::chrono::seconds(30));
}
BENCHMARK(BM_EchoToFirstSound)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SynthesizeReturns(benchmark::State& state) {
    EciEngine engine({EciRoute::Direct, std::make_shared<SilentAudioOutput>()});
    ECIHand h = engine.eciNew();
    const std::string line(2000, 'a');
    for (auto _ : state) {
        engine.eciStop(h);
        engine.eciAddText(h, line.c_str());
        engine.eciSynthesize(h);
    }
    engine.eciStop(h);
    engine.waitUntilSilent(h, std::chrono::seconds(30));
}
BENCHMARK(BM_SynthesizeReturns)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GreekWord(benchmark::State& state) {
    const std::string path = std::string(PUNCTILLA_BUILD_DIR) + "/" + ttsLatGreFileName;
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        state.SkipWithError("libTTSLatGre.so not found");
        return;
    }
    auto voxConfig = reinterpret_cast<VoxConfigFunc>(dlsym(lib, "VoxConfig"));
    auto unicode2Vox = reinterpret_cast<Unicode2VoxFunc>(dlsym(lib, "Unicode2Vox"));
    voxConfig(0, 0, "", 1023);
    std::vector<char16_t> buffer(4194304);
    const std::u16string word = u"Πηληϊάδεω ";
    const char16_t font[] = u"DejaVu Sans";
    int32_t length = 0;
    for (auto _ : state)
        for (char16_t c : word)
            benchmark::DoNotOptimize(
                unicode2Vox(c, automaticColour, 0, font, 255, &length, buffer.data(), 4194303));
}
BENCHMARK(BM_GreekWord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
