/*
 * Runs a gain step and an echo canceller inside a chain and checks the samples, parameters and
 * error lines that come out. A test describes a chain, builds it and feeds it periods of 16-bit
 * samples through Period. The gain is checked against fixed numbers, the canceller against a
 * SpeexDSP state driven beside the chain. That canceller adapts, so both sides have to see the
 * same periods in the same order and be reset at the same point.
 */
#include <speex/speex_echo.h>

#include <numeric>
#include <random>

#include "algo/algo_parameters.h"
#include "algo/chain_test.h"

namespace tarv::test {
namespace {

class GainTest : public ChainTest {
protected:
    GainTest() {
        InstallAlgo("gain");
        WriteConfig("<Parameters><AlgoSetParameters><Item Key='gain_percent'/></AlgoSetParameters></Parameters>");
    }

    static ChainXml Stereo(bool interlaced, const std::string& children = "") {
        return {"left,right", PrepareStep() + LibStep("gain", "gain_module", children), interlaced, true};
    }
};

// A chain starts at 100 percent, even when the one built before it was set to 250. At 250 percent
// 10 becomes 25, while 20000 would become 50000 and is held at INT16_MAX. The entries a=1 and b
// around the key must not disturb it.
TEST_F(GainTest, ScalesEveryChannelAndClips) {
    for (const bool interlaced : {true, false}) {
        Build(Stereo(interlaced));
        EXPECT_THAT(Period({10, -10, 20000, -20000}), ElementsAre(10, -10, 20000, -20000));

        chain.SetParameters(StrParams("a=1;gain_percent=250;b"));
        EXPECT_THAT(Period({10, -10, 20000, -20000}), ElementsAre(25, -25, INT16_MAX, INT16_MIN));
        EXPECT_EQ(chain.GetParameters(StrParams("a;gain_percent")), "250");
    }
}

TEST_F(GainTest, StartsFromTheHostsValueAndKeepsItAgainstNonsense) {
    AlgoParameters::Instance()->SetParameters(StrParams("gain_percent=50"));
    Build(Stereo(true));
    // Both keys only contain gain_percent, at the end or at the start, so matching by substring
    // would change the gain here.
    chain.SetParameters(StrParams("mic_gain_percent=1;gain_percent_max=2"));
    EXPECT_EQ(chain.GetParameters(StrParams("mic_gain_percent")), "");
    EXPECT_THAT(TakeErrors(), IsEmpty());

    // Each of these is refused with one error of its own, and the host's 50 stays in force, as the
    // halved samples below show.
    for (const char* kv : {"gain_percent", "gain_percent=", "gain_percent=801", "gain_percent=-1", "gain_percent=5x"}) {
        chain.SetParameters(StrParams(kv));
        EXPECT_THAT(TakeErrors(), ElementsAre("AlgoLib stream 7: set para fail of gain_gain_module")) << kv;
    }
    EXPECT_THAT(Period({10, 20, 30, 40}), ElementsAre(5, 10, 15, 20));
}

TEST_F(GainTest, RefusesWhatItCannotScale) {
    ChainXml wide = Stereo(true);
    wide.format = FormatAttrs("1000", 1, 32);
    for (const ChainXml& xml : {wide, Stereo(true, MapXml("out", "left")), Stereo(false, MapXml("out", "left"))}) {
        Build(xml);
        EXPECT_THAT(TakeErrors(), Contains("AlgoLib stream 7: algo init fail for gain_gain_module"));
        EXPECT_FALSE(IsLoaded("gain"));
    }
}

constexpr int RATE = 16000;
constexpr int PERIOD_MS = 10;
// 16000 * 10 / 1000 gives 160 frames a period; TAIL is 800 samples, or 50 ms.
constexpr int FRAMES = RATE * PERIOD_MS / 1000;
constexpr int TAIL = RATE / 20;

// A loudspeaker that plays noise, and microphones that hear nothing but its echo, each over a path of its own.
class Room {
public:
    explicit Room(size_t microphones) : microphones(microphones) {}

    void NextPeriod() {
        reference.clear();
        heard.clear();
        for (int frame = 0; frame < FRAMES; ++frame) {
            // Values run from -8000 to 8000. The cast comes before the subtraction because the
            // generator's result is unsigned.
            reference.push_back(static_cast<int16_t>(static_cast<int>(noise() % 16001) - 8000));
            played.push_back(reference.back());
            for (size_t mic = 0; mic < microphones; ++mic) {
                // The newest sample sits at size() - 1, so microphone 0 hears it 19 frames late
                // and microphone 1 26 frames late, each with a weaker inverted copy 90 frames
                // after that. The longest delay, 116, stays within the TAIL that the canceller can
                // model.
                const size_t direct = played.size() - 20 - 7 * mic;
                heard.push_back(static_cast<int16_t>(played[direct] / 2 - played[direct - 90] / 4));
            }
        }
    }

    // Frames of the microphones and then the reference.
    Samples InOneBuffer() const {
        Samples frames;
        for (size_t sample = 0; sample < heard.size(); ++sample) {
            frames.push_back(heard[sample]);
            if ((sample + 1) % microphones == 0) {
                frames.push_back(reference[sample / microphones]);
            }
        }
        return frames;
    }

    Samples reference;
    Samples heard;

private:
    const size_t microphones;
    std::minstd_rand noise;
    // Starts with 800 zeros so that the delayed indices stay valid in the first frames.
    Samples played = Samples(TAIL);
};

int64_t Energy(const Samples& samples) {
    // The 64-bit start value sets the type of the sum; 320 samples near 6000 add up to more than
    // 32 bits hold.
    return std::inner_product(samples.begin(), samples.end(), samples.begin(), int64_t{0});
}

class AecTest : public ChainTest {
protected:
    AecTest() { InstallAlgo("aec"); }

    static ChainXml Canceller(const std::string& in, const std::string& out) {
        return {.map = in,
                .steps = PrepareStep() + LibStep("aec", "aec_module", MapXml("out", out)),
                .format = FormatAttrs(std::to_string(RATE), PERIOD_MS)};
    }

    // Builds the chain, and beside it the canceller that its samples are compared with.
    void Start(const std::string& map, int microphones) {
        Build(Canceller(map + ",ec", map));
        direct.reset(speex_echo_state_init_mc(FRAMES, TAIL, microphones, 1));
        int rate = RATE;
        speex_echo_ctl(direct.get(), SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    }

    // Leaves the last period in `cleaned`.
    void Compare(Room& room, int periods, bool split) {
        for (int period = 0; period < periods; ++period) {
            room.NextPeriod();
            Samples expected(room.heard.size());
            speex_echo_cancellation(direct.get(), room.heard.data(), room.reference.data(), expected.data());
            cleaned = split ? Period(room.heard, room.reference) : Period(room.InOneBuffer());
            cleaned.resize(expected.size());
            ASSERT_EQ(cleaned, expected) << "period " << period;
        }
    }

    std::unique_ptr<SpeexEchoState, decltype(&speex_echo_state_destroy)> direct{nullptr, speex_echo_state_destroy};
    Samples cleaned;
};

TEST_F(AecTest, CancelsAnEchoWithTheVerySamplesOfSpeexDsp) {
    for (const int microphones : {1, 2}) {
        for (const bool split : {true, false}) {
            SCOPED_TRACE(::testing::Message() << microphones << " microphones, split " << split);
            Room room(microphones);
            Start(microphones == 1 ? "main" : "main,top", microphones);
            Compare(room, 200, split);
            EXPECT_LT(Energy(cleaned), Energy(room.heard) / 100);  // 20 dB
        }
    }
    EXPECT_THAT(TakeErrors(), IsEmpty());
}

TEST_F(AecTest, LearnsAnewAfterAChangeOfDevice) {
    Room room(1);
    Start("main", 1);
    Compare(room, 50, true);

    chain.RefDevices(IN_DEVICE, 8);
    // The direct canceller forgets its echo path here, so the samples can agree afterwards only if
    // the device change made the chain's canceller forget too.
    speex_echo_state_reset(direct.get());
    Compare(room, 50, true);
}

TEST_F(AecTest, RefusesWhatItCannotClean) {
    ChainXml planar = Canceller("main,ec", "main");
    planar.interlaced = false;
    ChainXml wide = Canceller("main,ec", "main");
    wide.format = FormatAttrs("16000", PERIOD_MS, 32);
    // Refused are a layout that is not interlaced, the 32 in the format, a missing ec channel, ec
    // among the outputs, and two microphones for one output.
    for (const ChainXml& xml :
         {planar, wide, Canceller("main", "main"), Canceller("main,ec", "main,ec"), Canceller("main,top,ec", "main")}) {
        SCOPED_TRACE(xml.Text());
        Build(xml);
        EXPECT_THAT(TakeErrors(), Contains("AlgoLib stream 7: algo init fail for aec_aec_module"));
        EXPECT_EQ(Period(Samples(FRAMES, 5), Samples(FRAMES, 6)), Samples(FRAMES, 5));
        EXPECT_FALSE(IsLoaded("aec"));
    }
}

}  // namespace
}  // namespace tarv::test
