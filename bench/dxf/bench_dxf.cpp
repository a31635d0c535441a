// Reading and saving a large drawing: MB/s, and the peak memory of one read against the file's
// size. The drawing is TVR_DXF_BENCH_FILE (bench/dxf/compare.sh makes one of about 100 MB with
// bench/dxf/make_large_drawing.py). Also what making the drawing's UTF-8 form for the page costs
// (dxf::Utf8Drawing), against handing its bytes over as they are, of that drawing and of
// TVR_DXF_BENCH_GBK_FILE, the same drawing saved as R2000 in GBK (compare.sh makes it).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dxf/drawing.h"
#include "dxf/utf8_drawing.h"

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

// The file's bytes: 0 the UTF-8 drawing, 1 its GBK form.
const char* sentFile(std::int64_t which) {
    return which == 0 ? benchFile() : std::getenv("TVR_DXF_BENCH_GBK_FILE");
}

std::string bytesOf(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The floor: the file's bytes copied out in pieces of the size the UTF-8 form comes in.
void BM_SendBytes(benchmark::State& state) {
    const char* path = sentFile(state.range(0));
    if (!path) return state.SkipWithError("set TVR_DXF_BENCH_FILE and TVR_DXF_BENCH_GBK_FILE");
    const std::string bytes = bytesOf(path);
    std::vector<char> piece(dxf::Utf8Drawing::kPieceSize);
    for (auto _ : state) {
        for (std::size_t at = 0; at < bytes.size(); at += piece.size()) {
            const std::size_t size = std::min(piece.size(), bytes.size() - at);
            std::memcpy(piece.data(), bytes.data() + at, size);
            benchmark::DoNotOptimize(piece.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) * state.iterations());
}
BENCHMARK(BM_SendBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The UTF-8 form, made a piece at a time as the page's server sends it.
void BM_SendUtf8Drawing(benchmark::State& state) {
    const char* path = sentFile(state.range(0));
    if (!path) return state.SkipWithError("set TVR_DXF_BENCH_FILE and TVR_DXF_BENCH_GBK_FILE");
    const std::string bytes = bytesOf(path);
    std::size_t sent = 0;
    for (auto _ : state) {
        sent = 0;
        dxf::Utf8Drawing drawing(bytes);
        for (std::string_view piece = drawing.next(); !piece.empty(); piece = drawing.next()) {
            sent += piece.size();
        }
        benchmark::DoNotOptimize(sent);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) * state.iterations());
    state.counters["sent_per_file_size"] =
        static_cast<double>(sent) / static_cast<double>(bytes.size());
}
BENCHMARK(BM_SendUtf8Drawing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
