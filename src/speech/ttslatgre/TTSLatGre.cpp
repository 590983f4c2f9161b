// libTTSLatGre.so: the Greek and Latin phonetic conversion library.
//
// The program hands it a text one character at a time. Letters are
// collected into a word; when the word ends (a blank, a punctuation mark, a
// line break, a change between Greek and Latin letters, or the closing
// space of a reading) the word is spoken by espeak-ng with its Ancient
// Greek voice ("grc") or its Latin voice ("la") and the sound is written as
// a complete WAV image into the caller's buffer.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tables/CodePage.h"
#include "../EspeakGuard.h"
#include "../TTSLatGre.h"
#include "../Wave.h"

#define TTS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t libraryVersion = 0x0100;
constexpr std::size_t maxWordUnits = 80;  // a longer "word" is spoken in pieces
constexpr int greekWordsPerMinute = 150;
constexpr int latinWordsPerMinute = 150;

enum class Script { None, Greek, Latin };

// What a character does to the word being collected.
enum class Kind { WordEnd, Greek, Latin, Neutral };

Kind kindOf(char32_t c) {
    if (c == 0x037E || c == 0x0387) return Kind::WordEnd;  // Greek question mark, ano teleia
    if ((c >= 0x0370 && c <= 0x03FF) || (c >= 0x1F00 && c <= 0x1FFF)) return Kind::Greek;
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return Kind::Latin;
    if (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) return Kind::Latin;
    if (c >= 0x1E00 && c <= 0x1EFF) return Kind::Latin;
    // Combining marks, digits and the apostrophe of elision stay in the word.
    if (c >= 0x0300 && c <= 0x036F) return Kind::Neutral;
    if (c >= u'0' && c <= u'9') return Kind::Neutral;
    if (c == u'\'' || c == 0x2019 || c == 0x02BC) return Kind::Neutral;
    return Kind::WordEnd;
}

// The library's reading state: one reader at a time, the program's
// user-interface thread.
struct Reader {
    bool configured = false;
    std::string soundFolder;
    std::u16string word;
    Script script = Script::None;
};

Reader& reader() {
    static Reader r;
    return r;
}

// Words are played one after the other: the synthesizer's leading and
// trailing silence would make the reading halting. Keeps a short margin.
void trimSilence(std::vector<int16_t>& samples, int rate) {
    constexpr int threshold = 300;
    auto loud = [](int16_t s) { return s > threshold || s < -threshold; };
    auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end()) {
        samples.clear();
        return;
    }
    auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    const std::ptrdiff_t margin = rate / 50;  // 20 ms
    first = samples.begin() + std::max<std::ptrdiff_t>(0, (first - samples.begin()) - margin);
    last = samples.end() - std::max<std::ptrdiff_t>(0, (samples.end() - last) - margin);
    samples = std::vector<int16_t>(first, last);
}

// Brings the word's loudest sample to about -3 dBFS, the level of the
// Italian voice: espeak-ng's Greek and Latin words peak anywhere from -2 to
// -5 dBFS. The gain is bounded so that a word made mostly of breath is not
// pumped up.
void levelPeak(std::vector<int16_t>& samples) {
    constexpr double targetPeak = 23197.0;  // 32768 * 10^(-3/20)
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    if (peak == 0) return;
    const double gain = std::clamp(targetPeak / peak, 0.5, 2.0);
    for (int16_t& s : samples) s = static_cast<int16_t>(std::clamp(std::lround(s * gain), -32768L, 32767L));
}

// Speaks the collected word into the caller's buffer; true when a WAV image
// with sound in it is there.
bool speakWord(Reader& r, int32_t* soundLength, char16_t* soundBuffer, int32_t bufferCapacity) {
    std::u16string word;
    word.swap(r.word);
    Script script = r.script;
    r.script = Script::None;
    if (word.empty() || !soundBuffer || bufferCapacity <= 0) return false;
    EspeakRequest request;
    request.utf8Text = EncodeUtf8(word);
    request.voice = script == Script::Greek ? "grc" : "la";  // digits alone: Latin
    request.wordsPerMinute = script == Script::Greek ? greekWordsPerMinute : latinWordsPerMinute;
    std::vector<int16_t> samples;
    int rate = 0;
    if (!espeakSynthesize(request, samples, &rate) || samples.empty()) return false;
    trimSilence(samples, rate);
    if (samples.empty()) return false;
    levelPeak(samples);
    const std::size_t capacityBytes = static_cast<std::size_t>(bufferCapacity) * 2;
    const std::size_t size = writeWavImage({rate, 1}, samples.data(), samples.size(),
                                           reinterpret_cast<uint8_t*>(soundBuffer), capacityBytes);
    if (size <= wavHeaderSize) return false;
    if (soundLength) *soundLength = static_cast<int32_t>(size);
    return true;
}

}  // namespace

TTS_EXPORT int32_t GetVer() { return libraryVersion; }

TTS_EXPORT int32_t VoxConfig(int32_t, int32_t, const char* soundFolder, int32_t pathCapacity) {
    Reader& r = reader();
    r.word.clear();
    r.script = Script::None;
    r.soundFolder.clear();
    if (soundFolder && pathCapacity > 0) r.soundFolder.assign(soundFolder, strnlen(soundFolder, pathCapacity));
    // Recorded sounds are not needed: both voices come from espeak-ng,
    // which must be there with them.
    std::vector<int16_t> none;
    int rate = 0;
    r.configured = espeakSynthesize({"", "grc", greekWordsPerMinute, {}}, none, &rate) &&
                   espeakSynthesize({"", "la", latinWordsPerMinute, {}}, none, &rate);
    return r.configured ? 1 : 0;
}

TTS_EXPORT int32_t Unicode2Vox(int32_t character, uint32_t /*colour*/, int32_t /*style*/,
                               const char16_t* /*fontName*/, int32_t /*fontCapacity*/, int32_t* soundLength,
                               char16_t* soundBuffer, int32_t bufferCapacity) {
    Reader& r = reader();
    if (!r.configured) return 0;
    const char16_t unit = static_cast<char16_t>(character & 0xFFFF);
    const Kind kind = kindOf(unit);
    if (kind == Kind::WordEnd) return speakWord(r, soundLength, soundBuffer, bufferCapacity) ? 1 : 0;

    bool spoke = false;
    const Script wanted = kind == Kind::Greek ? Script::Greek : kind == Kind::Latin ? Script::Latin : r.script;
    if ((r.script != Script::None && wanted != Script::None && wanted != r.script) ||
        r.word.size() >= maxWordUnits)
        spoke = speakWord(r, soundLength, soundBuffer, bufferCapacity);
    r.word += unit;
    if (r.script == Script::None) r.script = wanted;
    return spoke ? 1 : 0;
}
