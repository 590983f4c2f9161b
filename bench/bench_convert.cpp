// Characters per second of both conversions on the Iliad, indexed against the
// linear-scan reference; and of the codecs around them in the batch
// converter: UTF-8 decoding of the text (the block decoder against the plain
// one-by-one decoder) and Windows-1252 encoding of its 6-dot form.
//
//   build/bench_convert                      all
//   build/bench_convert --benchmark_filter=WholeIliad
//   build/bench_convert --benchmark_filter=Utf8\|Windows1252
//
// Tables: those beside the program (build/), else data/ of the checkout.
// Text: ../shared/corpus/iliad-all.txt (the whole Iliad, about 690,000
// characters) and iliad1.txt (book one).

#include "ReferenceConvert.h"
#include "convert/Convert.h"
#include "tables/CodePage.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

namespace {

namespace fs = std::filesystem;

const CharacterTables& Tables() {
    static const CharacterTables tables = [] {
        std::error_code ec;
        fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
        if (ec || !fs::exists(folder / "grecunic.tab")) folder = fs::path(PUNCTILLA_SOURCE_DIR) / "data";
        CharacterTables t;
        CollectedTableMessages m;
        LoadCharacterTables(folder, t, m);
        for (const auto& msg : m.messages) std::cerr << EncodeUtf8(msg) << "\n";
        return t;
    }();
    return tables;
}

struct CorpusText {
    std::string utf8;  // the file's bytes, without a byte-order mark
    std::u16string sixDotText;  // the 6-dot rows, each followed by CR LF
    Rows unicode;
    Rows sixDot;
    std::size_t unicodeChars = 0, sixDotChars = 0;
};

const CorpusText& Text(const char* file) {
    static std::map<std::string, CorpusText> cache;
    auto it = cache.find(file);
    if (it != cache.end()) return it->second;
    CorpusText t;
    std::ifstream in(fs::path(PUNCTILLA_CORPUS_DIR) / file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string_view v = bytes;
    StripUtf8Bom(v);
    t.utf8 = std::string(v);
    t.unicode = SplitLines(DecodeUtf8(v));
    t.sixDot = SixDotByUnicode(Tables().greek, t.unicode).value_or(Rows{});
    for (const auto& r : t.sixDot) t.sixDotText += r + u"\r\n";
    for (const auto& r : t.unicode) t.unicodeChars += r.size();
    for (const auto& r : t.sixDot) t.sixDotChars += r.size();
    return cache.emplace(file, std::move(t)).first->second;
}

void ToSixDotIndexed(benchmark::State& state, const char* file) {
    const CorpusText& t = Text(file);
    for (auto _ : state) benchmark::DoNotOptimize(SixDotByUnicode(Tables().greek, t.unicode));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.unicodeChars));
    state.counters["chars"] = static_cast<double>(t.unicodeChars);
}

void ToSixDotReference(benchmark::State& state, const char* file) {
    const CorpusText& t = Text(file);
    for (auto _ : state) benchmark::DoNotOptimize(reference::SixDotRows(Tables().greek, t.unicode));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.unicodeChars));
    state.counters["chars"] = static_cast<double>(t.unicodeChars);
}

void ToUnicodeIndexed(benchmark::State& state, const char* file) {
    const CorpusText& t = Text(file);
    for (auto _ : state) benchmark::DoNotOptimize(UnicodeBySixDot(Tables(), t.sixDot));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.sixDotChars));
    state.counters["chars"] = static_cast<double>(t.sixDotChars);
}

void ToUnicodeReference(benchmark::State& state, const char* file) {
    const CorpusText& t = Text(file);
    for (auto _ : state) benchmark::DoNotOptimize(reference::UnicodeRows(Tables(), t.sixDot));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.sixDotChars));
    state.counters["chars"] = static_cast<double>(t.sixDotChars);
}

void DecodeUtf8Blocks(benchmark::State& state, const char* file) {
    const CorpusText& t = Text(file);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeUtf8(t.utf8));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.utf8.size()));
}

void DecodeUtf8Reference(benchmark::State& state, const char* file) {
    const CorpusText& t = Text(file);
    for (auto _ : state) benchmark::DoNotOptimize(reference::DecodeUtf8(t.utf8));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.utf8.size()));
}

void EncodeWindows1252SixDot(benchmark::State& state, const char* file) {
    const CorpusText& t = Text(file);
    for (auto _ : state) benchmark::DoNotOptimize(EncodeWindows1252(t.sixDotText));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.sixDotText.size()));
}

}  // namespace

BENCHMARK_CAPTURE(DecodeUtf8Blocks, WholeIliad, "iliad-all.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeUtf8Reference, WholeIliad, "iliad-all.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeWindows1252SixDot, WholeIliad, "iliad-all.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToSixDotIndexed, WholeIliad, "iliad-all.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToSixDotReference, WholeIliad, "iliad-all.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToUnicodeIndexed, WholeIliad, "iliad-all.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToUnicodeReference, WholeIliad, "iliad-all.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToSixDotIndexed, BookOne, "iliad1.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToSixDotReference, BookOne, "iliad1.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToUnicodeIndexed, BookOne, "iliad1.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToUnicodeReference, BookOne, "iliad1.txt")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
