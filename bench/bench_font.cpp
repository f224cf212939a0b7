// What the interface font costs: opening it at start-up (the font
// configuration's lookup of both cuts; fallback faces are not loaded then),
// the first character that needs a fallback face (the configuration sorted
// once, the face file read), and setting one label per frame as the
// renderer does, when it fits at once and when it must be broken and shrunk.
//
//   bench_font --benchmark_min_time=1

#include <benchmark/benchmark.h>

#include <sstream>
#include <vector>

#include "app/GameFacts.h"
#include "platform/base/Console.h"
#include "platform/render/Font.h"

namespace {

pz::Console& QuietConsole() {
    static std::ostringstream out;
    static std::ostringstream err;
    static pz::Console console(out, err);
    return console;
}

void BM_OpenFont(benchmark::State& state) {
    for (auto _ : state) {
        pz::Font font(QuietConsole(), pz::GameFacts::Fonts());
        benchmark::DoNotOptimize(font.IsLoaded());
    }
}
BENCHMARK(BM_OpenFont)->Unit(benchmark::kMillisecond);

void BM_OpenFontAndLoadAFallbackFace(benchmark::State& state) {
    for (auto _ : state) {
        pz::Font font(QuietConsole(), pz::GameFacts::Fonts());
        benchmark::DoNotOptimize(font.MissingCharacters("\u65B0", false));
    }
}
BENCHMARK(BM_OpenFontAndLoadAFallbackFace)->Unit(benchmark::kMillisecond);

void LayoutLabel(benchmark::State& state, const char* text, float width) {
    pz::Font font(QuietConsole(), pz::GameFacts::Fonts());
    pz::Font::Block block;
    block.utf8 = text;
    block.size = {width, 40.0f};
    block.pixelHeight = 17.0f;
    block.fitToBox = true;
    block.minEmPixels = 12.0f;
    std::vector<pz::Font::Quad> quads;
    for (auto _ : state) {
        quads.clear();
        font.Layout(block, quads);
        benchmark::DoNotOptimize(quads.data());
    }
}

void BM_LabelThatFits(benchmark::State& state) {
    LayoutLabel(state, "Prochain joker", 300.0f);
}
BENCHMARK(BM_LabelThatFits)->Unit(benchmark::kMicrosecond);

void BM_LabelBrokenAndShrunk(benchmark::State& state) {
    LayoutLabel(state, "Maisons mitoyennes", 90.0f);
}
BENCHMARK(BM_LabelBrokenAndShrunk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
