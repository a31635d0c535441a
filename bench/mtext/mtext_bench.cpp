// Decoding of MTEXT contents of each shape at 1K to 1M code units through their tree: a root of
// kind kGroupItem made from the contents in an arena of the call, parseMTextItem,
// renderPlainText, and the root released with the arena. items_per_second is code units per
// second; its value should hold from the smallest size to the largest, since decoding is linear
// for every shape. Then short real label contents, through their tree, without it (decodeMText),
// and as the module reads a label (labelDisplayText).
//
// The heap is kept warm, as in a long-running host: by default glibc hands large freed blocks
// back to the kernel after every iteration, and the page faults of taking them again cost more
// than the decoding itself on a virtual machine. Set TVR_BENCH_COLD_HEAP=1 to measure that too.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <climits>
#include <cstdlib>
#include <iterator>
#include <string>

#include "command/numeric_text.h"
#include "mtext/item_arena.h"
#include "mtext/label_display.h"
#include "mtext/mtext_item.h"
#include "mtext/mtext_parser.h"
#include "mtext/plain_text_renderer.h"
#include "shapes.h"

namespace tvr {
namespace {

const bool warmHeap = [] {
    if (std::getenv("TVR_BENCH_COLD_HEAP") != nullptr) return false;
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    return true;
}();

Text decode(const Text& contents) {
    ItemArena arena;
    MTextItemArray root(contents, kGroupItem, &arena);
    parseMTextItem(root);
    return renderPlainText(root);
}

void decodeShape(benchmark::State& state, const bench::Shape* shape) {
    const Text contents = shape->make(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Text display = decode(contents);
        benchmark::DoNotOptimize(display.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(contents.size()));
    state.SetLabel(warmHeap ? "warm heap" : "cold heap");
}

// Real label contents, each under 64 code units, where a call's fixed costs dominate.
// items_per_second is contents per second.
const Text kLabels[] = {
    u"K1+200.50",
    uR"({\fSimSun|b0|i0|c134|p2;K1+200.50})",
    uR"(\A1;{\H2.5x;\C1;K0+120.75})",
    uR"({\fArial|b1|i0|c0|p34;DK12+345.678}\P{\H0.7x;\S1#2;})",
};

// The real labels, each read by `read`.
template <Text (*read)(const Text&)>
void labels(benchmark::State& state) {
    for (auto _ : state) {
        for (const Text& contents : kLabels) {
            Text display = read(contents);
            benchmark::DoNotOptimize(display.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kLabels)));
}

Text withoutTree(const Text& contents) { return decodeMText(contents); }
Text asTheModule(const Text& contents) { return labelDisplayText(contents); }

void decodeLabels(benchmark::State& state) { labels<decode>(state); }
void decodeLabelsWithoutTree(benchmark::State& state) { labels<withoutTree>(state); }
void readLabels(benchmark::State& state) { labels<asTheModule>(state); }

void reduceNumber(benchmark::State& state) {
    const Text label = bench::repeated(u"K1+200.50 ", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Text text = label;
        benchmark::DoNotOptimize(extractNumericText(text));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(label.size()));
}

// 1K, 16K, 256K and 1M code units.
void sizes(benchmark::internal::Benchmark* b) {
    // A longer minimum time lets the slow shapes at 1M run more than the one cold iteration.
    b->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 18)->Arg(1 << 20)->MinTime(1.0);
    b->Unit(benchmark::kMicrosecond);
}

const bool registered = [] {
    for (const char* name :
         {"plain", "codeDense", "manyGroups", "deepNesting", "wrappedLabel", "manyPieces"}) {
        benchmark::RegisterBenchmark(("decode/" + std::string(name)).c_str(), decodeShape,
                                     bench::shapeNamed(name))
            ->Apply(sizes);
    }
    return true;
}();

BENCHMARK(decodeLabels);
BENCHMARK(decodeLabelsWithoutTree);
BENCHMARK(readLabels);
BENCHMARK(reduceNumber)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tvr
