// What a period costs, each figure beside the work that cannot be avoided.
#include <benchmark/benchmark.h>
#include <speex/speex_echo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "support/reference_call.h"
#include "utils/parse_xml.h"

namespace tarv::test {
namespace {

using Clock = std::chrono::steady_clock;
using Samples = std::vector<int16_t>;

constexpr size_t FRAMES = FakeHal::PERIOD_FRAMES;
constexpr int MAX_THREADS = 4;

// Both statics are initialised once, on the first call, and in this order, since Equip needs the
// finished phone. The comma expression discards what Equip returns and gives the static a value to
// hold.
const TempPhone& Phone() {
    static const TempPhone phone;
    [[maybe_unused]] static const bool equipped = (ReferenceCall::Equip(phone), true);
    return phone;
}

template <typename Work>
double Nanoseconds(Work work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// The library may run a benchmark function several times while it looks for an iteration count, so
// the copy must be repeatable, hence overwrite_existing.
void InstallExamplePhone() {
    namespace fs = std::filesystem;
    fs::copy(TARV_SOURCE_DIR "/example/phone", Phone().PathOf("/"),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    TempPhone::DiscardLog();
}

// The benchmarks share one phone and may run in any order. The reference call is to find no features or properties.
void RemoveExampleFeatures(const benchmark::State&) {
    Phone().Remove("/proc");
    Phone().Remove("/etc/properties");
}

void ParseExampleXml(benchmark::State& state) {
    InstallExamplePhone();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseXml(MAIN_XML).IsValid());
    }
}
BENCHMARK(ParseExampleXml)->Teardown(RemoveExampleFeatures)->Unit(benchmark::kMicrosecond);

void InitExamplePhone(benchmark::State& state) {
    InstallExamplePhone();
    const FakeHal hal;
    for (auto _ : state) {
        if (InitTarvAudio(&hal.info) != 0) {
            // SkipWithError does not leave the loop by itself, so the break must follow.
            state.SkipWithError("the example phone did not initialise");
            break;
        }
        // Only the initialisation is timed, yet each iteration has to undo it, so that the next
        // one starts from the same state.
        state.PauseTiming();
        DeInitTarvAudio();
        state.ResumeTiming();
    }
}
BENCHMARK(InitExamplePhone)->Teardown(RemoveExampleFeatures)->Unit(benchmark::kMicrosecond);

// Into a port, through the module, and back.
void BareCopies(benchmark::State& state) {
    Samples audio(FRAMES * state.range(0));
    Samples in = audio;
    Samples out = audio;
    for (auto _ : state) {
        // The copies form a ring, audio to in to out to audio, so one iteration is three copies of
        // a whole period. The first pair names its type, and the braces of the others follow it.
        for (const auto& [from, to] : {std::pair(&audio, &in), {&in, &out}, {&out, &audio}}) {
            std::ranges::copy(*from, to->begin());
            benchmark::DoNotOptimize(to->data());
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(BareCopies)->ArgName("channels")->Arg(2)->Arg(8);

void Period(benchmark::State& state, bool playback) {
    // The two arguments fill the first members of the shape by position, in the order that Shapes
    // names them: expressions, then channels.
    ReferenceCall call(Phone(), {static_cast<int>(state.range(0)), static_cast<uint32_t>(state.range(1))});
    ManagedStream& stream = playback ? call.Playback() : call.Capture();
    for (auto _ : state) {
        stream.Period();
    }
}

// The first shape is the base and each of the others changes one thing, expressions from 20 to 200
// or channels from 2 to 8, so that a difference has one cause.
void Shapes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"expressions", "channels"})->Args({20, 2})->Args({200, 2})->Args({20, 8});
}
BENCHMARK_CAPTURE(Period, playback, true)->Apply(Shapes);
BENCHMARK_CAPTURE(Period, capture, false)->Apply(Shapes);

// A second of noise and its echo, so that the filter has work to do.
class EchoSignal {
public:
    // `near` takes its size from `far`, which works because `far` is declared first.
    EchoSignal() : far(FakeHal::RATE), near(far.size()) {
        constexpr size_t DELAY = 200;
        std::minstd_rand random(1);
        // The remainder is 0 to 15999, so the samples run from -8000 to 7999. The subtraction
        // wraps in unsigned arithmetic, and the cast brings the sign back.
        std::ranges::generate(far, [&] { return static_cast<int16_t>(random() % 16000 - 8000); });
        for (size_t i = 0; i < far.size(); ++i) {
            // Sample 0 of `far` comes back at half strength in sample 200 of `near`, under a
            // little noise. The wrap puts the echo of the end at the start, so the signal can loop
            // without a break. The delay must stay below the tail in MakeSpeex, 2400 frames, for
            // the filter to reach it.
            near[(i + DELAY) % near.size()] = static_cast<int16_t>(far[i] / 2 + random() % 64);
        }
    }

    // Copies the same stretch of both signals, which keeps the echo at its fixed delay. Both
    // vectors must already hold FRAMES samples, and FRAMES must divide the length of the signal,
    // or the last copy before the wrap would run past its end.
    void Next(Samples& microphone, Samples& reference) {
        std::copy_n(&near[offset], FRAMES, microphone.begin());
        std::copy_n(&far[offset], FRAMES, reference.begin());
        offset = (offset + FRAMES) % far.size();
    }

private:
    Samples far;
    Samples near;
    size_t offset = 0;
};

using SpeexState = std::unique_ptr<SpeexEchoState, decltype(&speex_echo_state_destroy)>;

SpeexState MakeSpeex() {
    constexpr int TAIL_FRAMES = 2400;  // that of the example module
    SpeexState state(speex_echo_state_init(FRAMES, TAIL_FRAMES), speex_echo_state_destroy);
    int rate = FakeHal::RATE;
    // The call takes the rate through a pointer, hence the variable.
    speex_echo_ctl(state.get(), SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    return state;
}

// The two take turns on the same signal, so that the machine's moods touch both alike.
void EchoChainAgainstSpeex(benchmark::State& state) {
    ReferenceCall call(Phone(), {.channels = 1, .cancelEcho = true});
    ManagedStream& stream = call.Capture();
    const SpeexState direct = MakeSpeex();
    EchoSignal signal;
    Samples cleaned(FRAMES);
    double directNs = 0;
    double chainNs = 0;
    for (auto _ : state) {
        signal.Next(stream.audio, stream.echo);
        // The direct call goes first because it only reads the stream's buffers and writes to
        // `cleaned`, so the chain then starts from the same input.
        directNs += Nanoseconds(
            [&] { speex_echo_cancellation(direct.get(), stream.audio.data(), stream.echo.data(), cleaned.data()); });
        chainNs += Nanoseconds([&] {
            stream.ReversePeriod();
            stream.Period();
        });
    }
    state.counters["direct_ns"] = {directNs, benchmark::Counter::kAvgIterations};
    // Both sums cover the same iterations, so their ratio needs no averaging: 30 us against 24 us
    // gives 1.25. The counter above holds a sum and is divided by the iterations.
    state.counters["chain/direct"] = chainNs / directNs;
}
BENCHMARK(EchoChainAgainstSpeex);

// How well the machine itself scales.
void SpeexStreams(benchmark::State& state) {
    // Each thread runs this function with its own filter and signal, so the threads share no data
    // of the benchmark. With perfect scaling, four threads process four times the items per second
    // of one.
    const SpeexState direct = MakeSpeex();
    EchoSignal signal;
    Samples microphone(FRAMES);
    Samples reference(FRAMES);
    Samples cleaned(FRAMES);
    for (auto _ : state) {
        signal.Next(microphone, reference);
        speex_echo_cancellation(direct.get(), microphone.data(), reference.data(), cleaned.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SpeexStreams)->Threads(1)->Threads(MAX_THREADS)->UseRealTime();

// Built in Setup and destroyed in Teardown, outside the threads' run, so the threads find it
// complete and none of them replaces it.
std::optional<ReferenceCall> sharedCall;

void EchoStreams(benchmark::State& state) {
    // Thread indices run from 0 to MAX_THREADS - 1, so each thread has a capture stream of its
    // own. The call opens all of them even for the run with one thread.
    ManagedStream& stream = sharedCall->Capture(state.thread_index());
    EchoSignal signal;
    for (auto _ : state) {
        signal.Next(stream.audio, stream.echo);
        stream.ReversePeriod();
        stream.Period();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EchoStreams)
    ->Setup([](const benchmark::State&) {
        sharedCall.emplace(Phone(), ReferenceCall::Shape{.channels = 1, .captures = MAX_THREADS, .cancelEcho = true});
    })
    ->Teardown([](const benchmark::State&) { sharedCall.reset(); })
    ->Threads(1)
    ->Threads(MAX_THREADS)
    ->UseRealTime();

// The other thread never rests, which is far more than a phone asks.
void PeriodLatency(benchmark::State& state) {
    ReferenceCall call(Phone(), {});
    // Atomic because one thread clears it while the other polls it. When it starts as false, the
    // other thread ends without a single change.
    std::atomic<bool> disturb = state.range(0) != 0;
    std::thread other([&] {
        for (bool speaker = false; disturb; speaker = !speaker) {
            SetTarvParameters(speaker ? "screen_state=on;Karaoke_volume=50" : "screen_state=off;ASR_AEC=OFF");
            call.RouteTo(speaker ? AUDIO_DEVICE_OUT_SPEAKER : AUDIO_DEVICE_OUT_EARPIECE);
        }
    });
    std::vector<double> times;
    // Two times per iteration, reserved up front, so that no push_back reallocates during the
    // loop.
    times.reserve(2 * state.max_iterations);
    for (auto _ : state) {
        for (ManagedStream* stream : {&call.Playback(), &call.Capture()}) {
            times.push_back(Nanoseconds([stream] { stream->Period(); }));
        }
    }
    disturb = false;
    // The thread holds references to `call` and `disturb`, so it must end before they do.
    other.join();

    std::ranges::sort(times);
    state.counters["median_ns"] = times[times.size() / 2];
    // Of 20000 sorted times this takes index 19980, which leaves 19 longer ones. Playback and
    // capture are pooled.
    state.counters["p99.9_ns"] = times[times.size() * 999 / 1000];
    state.counters["worst_ns"] = times.back();
}
BENCHMARK(PeriodLatency)->ArgName("disturbed")->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
}  // namespace tarv::test
