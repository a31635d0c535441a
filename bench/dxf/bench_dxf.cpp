// Reading and saving a large drawing: MB/s, and the peak memory of one read against the file's
// size. The drawing is TVR_DXF_BENCH_FILE (bench/dxf/compare.sh makes one of about 100 MB with
// bench/dxf/make_large_drawing.py).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dxf/drawing.h"

namespace {

const char* benchFile() { return std::getenv("TVR_DXF_BENCH_FILE"); }

// The process's resident memory now, in bytes.
double residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The process's peak, and what reading added to what the process held before it.
void reportMemory(benchmark::State& state, double fileBytes, double residentBefore) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peak = static_cast<double>(usage.ru_maxrss) * 1024;
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file_size"] = peak / fileBytes;
    state.counters["read_peak_per_file_size"] = (peak - residentBefore) / fileBytes;
}

// One read in a fresh process, first of all, so that its peak memory is the process's.
void BM_ReadPeakMemory(benchmark::State& state) {
    if (!benchFile()) return state.SkipWithError("set TVR_DXF_BENCH_FILE to a DXF drawing");
    const auto size = static_cast<double>(std::filesystem::file_size(benchFile()));
    const double before = residentBytes();
    for (auto _ : state) {
        dxf::ReadResult result = dxf::readDrawing(benchFile());
        if (!result) return state.SkipWithError(result.error().c_str());
        reportMemory(state, size, before);
        state.PauseTiming();
        result->reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadDrawing(benchmark::State& state) {
    if (!benchFile()) return state.SkipWithError("set TVR_DXF_BENCH_FILE to a DXF drawing");
    const auto size = static_cast<double>(std::filesystem::file_size(benchFile()));
    std::size_t labels = 0;
    for (auto _ : state) {
        dxf::ReadResult result = dxf::readDrawing(benchFile());
        if (!result) return state.SkipWithError(result.error().c_str());
        labels = (*result)->database().entityCount();
        benchmark::DoNotOptimize(labels);
        // Closing the drawing is not reading it.
        state.PauseTiming();
        result->reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(size * state.iterations()));
    state.counters["entities"] = static_cast<double>(labels);
}
BENCHMARK(BM_ReadDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

// Saves the drawing with one label appended (a copy of its first TEXT), through a temporary
// file and a rename, as the host does.
void BM_SaveDrawing(benchmark::State& state) {
    if (!benchFile()) return state.SkipWithError("set TVR_DXF_BENCH_FILE to a DXF drawing");
    dxf::ReadResult result = dxf::readDrawing(benchFile());
    if (!result) return state.SkipWithError(result.error().c_str());
    dxf::Drawing& drawing = **result;
    for (AcDbObjectId id : drawing.database().entityIds()) {
        if (const AcDbText* text = AcDbText::cast(drawing.database().peek(id))) {
            auto* copy = AcDbText::cast(text->clone());
            copy->setTextString(u"150.50");
            copy->setPosition({1, 2, 0});
            drawing.database().appendToModelSpace(copy);
            break;
        }
    }
    const std::string target = std::string(benchFile()) + ".saved.dxf";
    for (auto _ : state) {
        standin::Result<void> saved = dxf::saveDrawing(drawing, target);
        if (!saved) return state.SkipWithError(saved.error().c_str());
    }
    const auto size = static_cast<double>(std::filesystem::file_size(target));
    std::filesystem::remove(target);
    state.SetBytesProcessed(static_cast<std::int64_t>(size * state.iterations()));
}
BENCHMARK(BM_SaveDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
