// The bounded functions beside their counterparts of the C library.
#include "tarv/bounds.h"

#include <array>
#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>

namespace tarv::test {
namespace {

// 480 frames of two 2-byte samples make 480 * 2 * 2 = 1920 bytes. A count used with TimeCopy must
// stay within the 2048 bytes of one of its buffers.
constexpr size_t PERIOD_BYTES = 1920;  // 10 ms of 16-bit stereo at 48 kHz
constexpr size_t SMALL_BYTES = 24;
constexpr const char* CHAIN_NAME_FORMAT = "alg_chain_audio_record_%u_%uch_%uec";
constexpr const char* SCANNED_TEXT = "48000 -2 speaker";

// The count is hidden from the compiler, so that memcpy is a call too.
template <typename Copy>
void TimeCopy(benchmark::State& state, Copy copy) {
    // Source and destination are neighbouring halves of one 4096-byte block, so they never
    // overlap, and each variant sees the same alignment.
    alignas(4096) std::array<std::array<char, 2048>, 2> buffers{};
    auto count = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(copy(buffers[0].data(), buffers[0].size(), buffers[1].data(), count));
        // Makes the copied bytes count as read, or the compiler could drop the stores.
        benchmark::ClobberMemory();
    }
}

void CopyLibc(benchmark::State& state) {
    // Drops the destination size, which memcpy does not take, to fit the call in TimeCopy.
    TimeCopy(state, [](void* dest, size_t, const void* src, size_t count) { return std::memcpy(dest, src, count); });
}
BENCHMARK(CopyLibc)->Arg(PERIOD_BYTES)->Arg(SMALL_BYTES);

void CopyBounded(benchmark::State& state) {
    TimeCopy(state, memcpy_s);
}
BENCHMARK(CopyBounded)->Arg(PERIOD_BYTES)->Arg(SMALL_BYTES);

void CopyBoundedSmallForm(benchmark::State& state) {
    TimeCopy(state, memcpy_sOptAsm);
}
BENCHMARK(CopyBoundedSmallForm)->Arg(SMALL_BYTES);

void TimeFormat(benchmark::State& state, int (*format)(char*, size_t, const char*, ...)) {
    std::array<char, 64> name{};
    // Hides which function the pointer holds, so that the compiler cannot treat snprintf as a
    // builtin.
    benchmark::DoNotOptimize(format);
    for (auto _ : state) {
        // Gives "alg_chain_audio_record_48000_4ch_2ec", 36 characters, which fit in the 64 with
        // their terminator.
        benchmark::DoNotOptimize(format(name.data(), name.size(), CHAIN_NAME_FORMAT, 48000U, 4U, 2U));
    }
}

void FormatLibc(benchmark::State& state) {
    TimeFormat(state, std::snprintf);
}
BENCHMARK(FormatLibc);

void FormatBounded(benchmark::State& state) {
    TimeFormat(state, sprintf_s);
}
BENCHMARK(FormatBounded);

struct Scanned {
    int rate = 0;
    int gain = 0;
    // Room for the 15 characters that %15s admits and the terminator.
    std::array<char, 16> device{};
};

void ScanLibc(benchmark::State& state) {
    Scanned s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::sscanf(SCANNED_TEXT, "%d %d %15s", &s.rate, &s.gain, s.device.data()));
    }
}
BENCHMARK(ScanLibc);

void ScanBounded(benchmark::State& state) {
    Scanned s;
    for (auto _ : state) {
        // The trailing 16 is the size of `device` and must change with it.
        benchmark::DoNotOptimize(sscanf_s(SCANNED_TEXT, "%d %d %15s", &s.rate, &s.gain, s.device.data(), 16));
    }
}
BENCHMARK(ScanBounded);

}  // namespace
}  // namespace tarv::test
