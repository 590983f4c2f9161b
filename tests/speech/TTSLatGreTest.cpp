// The Greek voice library as the program loads it: from the build folder,
// by full path, its three functions looked up by name.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "TTSLatGre.h"
#include "Wave.h"

namespace {

class TTSLatGreLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string path = std::string(PUNCTILLA_BUILD_DIR) + "/" + ttsLatGreFileName;
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        getVer = reinterpret_cast<GetVerFunc>(dlsym(handle, "GetVer"));
        voxConfig = reinterpret_cast<VoxConfigFunc>(dlsym(handle, "VoxConfig"));
        unicode2Vox = reinterpret_cast<Unicode2VoxFunc>(dlsym(handle, "Unicode2Vox"));
    }

    void SetUp() override {
        ASSERT_TRUE(getVer && voxConfig && unicode2Vox);
        ASSERT_EQ(voxConfig(0, 0, "/nonexistent/sound/", 1023) & 0xFF, 1);
        buffer.assign(capacityUnits + guardUnits, 0xBEEF);
    }

    // Feeds each UTF-16 unit, then the closing space; keeps every image.
    std::vector<std::vector<uint8_t>> read(const std::u16string& text, int32_t capacity = capacityUnits) {
        std::vector<std::vector<uint8_t>> images;
        std::fill(buffer.begin(), buffer.end(), char16_t(0xBEEF));
        std::u16string all = text + u' ';
        const char16_t font[] = u"DejaVu Serif";
        for (char16_t unit : all) {
            int32_t length = 0;
            if (unicode2Vox(unit, automaticColour, 0, font, 255, &length, buffer.data(), capacity) & 0xFF) {
                EXPECT_GT(length, 44);
                EXPECT_LE(length, capacity * 2);
                const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
                images.emplace_back(bytes, bytes + length);
            }
            for (std::size_t i = capacity; i < buffer.size(); ++i)
                if (buffer[i] != 0xBEEF) {
                    ADD_FAILURE() << "written past the buffer's capacity " << capacity << " at " << i;
                    return images;
                }
        }
        return images;
    }

    static constexpr int32_t capacityUnits = 4194303;
    static constexpr int32_t guardUnits = 64;
    std::vector<char16_t> buffer;
    static inline void* handle = nullptr;
    static inline GetVerFunc getVer = nullptr;
    static inline VoxConfigFunc voxConfig = nullptr;
    static inline Unicode2VoxFunc unicode2Vox = nullptr;
};

double rmsOf(const WavView& v) {
    double sum = 0;
    for (std::size_t i = 0; i < v.sampleCount; ++i) {
        int16_t s = static_cast<int16_t>(v.data[2 * i] | (v.data[2 * i + 1] << 8));
        sum += double(s) * s;
    }
    return v.sampleCount ? std::sqrt(sum / v.sampleCount) : 0;
}

// Samples before the first (or after the last) one louder than 300.
std::size_t silentEdge(const WavView& v, bool atStart) {
    for (std::size_t k = 0; k < v.sampleCount; ++k) {
        std::size_t i = atStart ? k : v.sampleCount - 1 - k;
        int16_t s = static_cast<int16_t>(v.data[2 * i] | (v.data[2 * i + 1] << 8));
        if (s > 300 || s < -300) return k;
    }
    return v.sampleCount;
}

int peakOf(const WavView& v) {
    int peak = 0;
    for (std::size_t i = 0; i < v.sampleCount; ++i)
        peak = std::max(peak, std::abs(int(static_cast<int16_t>(v.data[2 * i] | (v.data[2 * i + 1] << 8)))));
    return peak;
}

}  // namespace

TEST_F(TTSLatGreLibrary, WordsPeakAtTheItalianVoicesLevel) {
    // Greek and Latin words, loud and soft ones, all peak about -3 dBFS
    // (-3.5 to -2.5), never clipping.
    for (const char16_t* text : {u"μῆνιν ἄειδε θεὰ", u"λόγος καὶ ἔργον ἀνθρώπων", u"ἀγαθός", u"arma virumque cano", u"rosa"}) {
        for (const auto& image : read(text)) {
            auto v = parseWavImage(image.data(), image.size());
            ASSERT_TRUE(v);
            const double dbfs = 20 * std::log10(peakOf(*v) / 32768.0);
            EXPECT_GT(dbfs, -3.5);
            EXPECT_LT(dbfs, -2.5);
        }
    }
}

TEST_F(TTSLatGreLibrary, GreekPhraseGivesOneSoundPerWord) {
    EXPECT_NE(getVer(), 0);
    // Polytonic Greek, with the line break and punctuation the program passes.
    auto images = read(u"μῆνιν ἄειδε θεὰ\rΠηληϊάδεω Ἀχιλῆος,");
    ASSERT_EQ(images.size(), 5u);
    for (const auto& image : images) {
        auto v = parseWavImage(image.data(), image.size());
        ASSERT_TRUE(v);
        EXPECT_EQ(v->format.channels, 1);
        EXPECT_GT(v->format.sampleRate, 8000);
        EXPECT_GT(double(v->sampleCount) / v->format.sampleRate, 0.15);  // a spoken word, not a click
        EXPECT_GT(rmsOf(*v), 300);
        // Words follow each other without the synthesizer's long pauses.
        EXPECT_LE(silentEdge(*v, true), v->format.sampleRate / 40);
        EXPECT_LE(silentEdge(*v, false), v->format.sampleRate / 40);
        // The header's sizes agree with the image.
        uint32_t riff, data;
        std::memcpy(&riff, image.data() + 4, 4);
        std::memcpy(&data, image.data() + 40, 4);
        EXPECT_EQ(riff, image.size() - 8);
        EXPECT_EQ(data, image.size() - 44);
    }
    // Longer words take longer.
    auto shortWord = parseWavImage(images[2].data(), images[2].size());  // θεὰ
    auto longWord = parseWavImage(images[3].data(), images[3].size());   // Πηληϊάδεω
    EXPECT_LT(shortWord->sampleCount, longWord->sampleCount);
}

TEST_F(TTSLatGreLibrary, WordBoundaries) {
    struct Case {
        std::u16string text;
        std::size_t sounds;
    } cases[] = {
        {u"", 0},
        {u"   ", 0},
        {u".,;·", 0},
        {u"arma virumque cano", 3},        // Latin
        {u"λόγος logos", 2},
        {u"λόγοςlogos", 2},                // a change of alphabet ends the word
        {u"ἀλλ’ ἐγώ", 2},                  // elision stays in its word
        {u"α\u0301", 1},                   // combining accent stays in the word
        {u"a\nb\rc\td", 4},
        {u"τί; οὐδέν", 2},                 // Greek question mark ends the word
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.text).size(), c.sounds) << std::string(c.text.begin(), c.text.end());
}

TEST_F(TTSLatGreLibrary, SmallBuffersAreCutNeverOverflowed) {
    // 300 units: the header and 278 samples; the word's sound is cut.
    auto images = read(u"ἄνδρα", 300);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].size(), 600u);
    auto v = parseWavImage(images[0].data(), images[0].size());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->sampleCount, 278u);
    // Too small for even a header, or no buffer at all: no sound.
    EXPECT_TRUE(read(u"ἄνδρα", 21).empty());
    EXPECT_TRUE(read(u"ἄνδρα", 0).empty());
    EXPECT_TRUE(read(u"ἄνδρα", -5).empty());
    int32_t length = 0;
    for (char16_t c : std::u16string(u"ἄνδρα ")) unicode2Vox(c, 0, 0, nullptr, 0, &length, nullptr, 4194303);
    EXPECT_EQ(length, 0);
}

TEST_F(TTSLatGreLibrary, BadInputDoesNotCrash) {
    std::u16string odd;
    for (char16_t c = 1; c < 0x20; ++c) odd += c;
    odd += u"\xD800\xDFFF\xDC00\xD83D\xDE00\xFFFF\xFFFE\x0000α\xD800β";
    read(odd);
    // One enormous "word" is spoken in pieces, each within the buffer.
    std::u16string huge(400, u'α');
    auto images = read(huge, 50000);
    EXPECT_GT(images.size(), 1u);
    for (const auto& image : images) EXPECT_TRUE(parseWavImage(image.data(), image.size()));
    // Character codes outside 16 bits, negative ones, and a null length.
    const char16_t font[] = u"x";
    for (int32_t c : {-1, 0x10000, 0x7FFFFFFF, int32_t(0x80000000), 32})
        unicode2Vox(c, 0xFFFFFFFF, 0xFF, font, 255, nullptr, buffer.data(), capacityUnits);
    // A path that is not NUL-terminated within its capacity is read no further.
    char path[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(voxConfig(0, 0, path, 4) & 0xFF, 1);
    EXPECT_EQ(voxConfig(0, 0, nullptr, 1023) & 0xFF, 1);
}

// espeak-ng has one synthesizer per process: the Italian engine's worker
// and the Greek voice take turns on it.
#include "EciEngine.h"

TEST_F(TTSLatGreLibrary, GreekVoiceWhileTheEngineSpeaks) {
    auto italian = std::make_shared<CaptureAudioOutput>();
    EciEngine engine({EciRoute::Direct, italian});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "Questa frase serve a tenere occupata la voce italiana. ";
    engine.eciAddText(h, longText.c_str());
    engine.eciSynthesize(h);
    std::size_t words = 0;
    for (int round = 0; round < 5; ++round)
        for (const auto& image : read(u"μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος")) {
            auto v = parseWavImage(image.data(), image.size());
            ASSERT_TRUE(v);
            EXPECT_GT(rmsOf(*v), 300);
            ++words;
        }
    EXPECT_EQ(words, 25u);
    EXPECT_TRUE(engine.waitUntilSilent(h, std::chrono::seconds(30)));
    const auto samples = italian->samples();
    EXPECT_GT(double(samples.size()) / 22050, 60.0);  // the whole Italian text was said
}
