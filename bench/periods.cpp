// Runs a number of periods of the reference call and nothing else, for the tools that count what a process does.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "support/reference_call.h"

using namespace tarv::test;

namespace {

constexpr long SETTLED_PERIODS = 10000;

void PrintMemory(long periods) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages >> pages;
    const struct mallinfo2 heap = mallinfo2();
    std::printf("memory after %ld periods: %zu bytes of heap, %ld KiB resident\n", periods, heap.uordblks + heap.hblkhd,
                pages * getpagesize() / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s playback|capture PERIODS EXPRESSIONS CHANNELS\n", argv[0]);
        return 2;
    }
    const TempPhone phone;
    ReferenceCall::Equip(phone);
    ReferenceCall call(phone,
                       {.expressions = std::stoi(argv[3]), .channels = static_cast<uint32_t>(std::stoi(argv[4]))});
    ManagedStream& stream = argv[1] == std::string("playback") ? call.Playback() : call.Capture();

    // The first report is the one that makes the C library take its own buffers.
    PrintMemory(0);
    const long periods = std::stol(argv[2]);
    for (long period = 1; period <= periods; ++period) {
        if (stream.Period() != 0) {
            return 1;
        }
        if (period == SETTLED_PERIODS || period == periods) {
            PrintMemory(period);
        }
    }
}
