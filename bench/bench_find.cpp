// Find and replace over a long text with a long search text, the search text
// almost matching everywhere: the work must grow with the text, not with the
// text times the search text.

#include "docs/FindReplace.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace punctilla::docs;

namespace {

constexpr std::size_t TextLength = 200000;
constexpr std::size_t SearchLength = 2000;

// Capital alphas everywhere; the search text is lower-case alphas ending in a
// beta, so every position matches all but its last letter.
const std::u16string& Text()
{
    static const std::u16string text(TextLength, u'\u0391');
    return text;
}

std::u16string AlmostMatching() { return std::u16string(SearchLength - 1, u'\u03b1') + u'\u03b2'; }

void BM_FindWithoutCase(benchmark::State& state)
{
    const std::u16string search = AlmostMatching();
    const SearchOptions options{false, state.range(0) != 0};
    for (auto _ : state) benchmark::DoNotOptimize(FindInPane(Text(), search, 0, options));
}
BENCHMARK(BM_FindWithoutCase)->ArgName("wholeWord")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindWithCase(benchmark::State& state)
{
    const std::u16string text(TextLength, u'\u03b1');
    const std::u16string search = AlmostMatching();
    for (auto _ : state) benchmark::DoNotOptimize(FindInPane(text, search, 0, SearchOptions{true, false}));
}
BENCHMARK(BM_FindWithCase)->Unit(benchmark::kMillisecond);

// Every 2,000 letters one match: the search goes on after each replacement.
void BM_ReplaceAllWithoutCase(benchmark::State& state)
{
    const std::u16string search(SearchLength, u'\u03b1');
    const SearchOptions options{false, state.range(0) != 0};
    for (auto _ : state) benchmark::DoNotOptimize(ReplaceAllInPane(Text(), search, u"\u03b2", options));
}
BENCHMARK(BM_ReplaceAllWithoutCase)->ArgName("wholeWord")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
