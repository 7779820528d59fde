/*
 * Checks how a HAL stream is matched to the name of an algorithm chain, and how the capture and
 * playback modules run a stream's chain for an algorithm manager. The naming tests change fields
 * of the rig's streams and read back the record that the match fills. The module tests create an
 * instance, configure it, and tie it to a stream by the handle given to Init, after the stream
 * itself was opened and started through its dispatcher. Samples show the result: the "increment"
 * chain turns 10 into 11.
 */
#include <cerrno>
#include <cstring>

#include "effect_chain_host/workstation.h"
#include "host/alg_chain_tarv.h"
#include "host/host_rig.h"

namespace tarv::test {
namespace {

class ChainNameTest : public StreamRig {
protected:
    // Clears the record first, so that a field left from an earlier match can't satisfy a later
    // check. A refused match reads as "none", and after a successful one info stays filled for the
    // test to inspect.
    template <typename Stream>
    std::string NameFor(Stream& stream) {
        info = {};
        return MatchAlgChain(stream, info) ? info.name : "none";
    }

    alg_chain_info info{};
};

TEST_F(ChainNameTest, NamesACaptureChainByRateAndChannelsAlsoBeforeInitialisation) {
    hal.adev.chain_tag = 5;
    in.channel_mask = AUDIO_CHANNEL_IN_STEREO;
    in.config.channels = 2;
    // The top two bits of a mask say how to read it. 0x13 is a mask of positions, of which only
    // 0x10 is an input channel, so it counts 1; 0x80000007 is a mask of indices with three bits
    // set, so it counts 3; 0x40000010 has neither form and counts 0.
    for (const auto& [ecMask, count] : {std::pair{0x0U, "0"}, {0x13, "1"}, {0x80000007, "3"}, {0x40000010, "0"}}) {
        in.ec_channel_mask = ecMask;
        EXPECT_EQ(NameFor(in), "alg_chain_audio_record_48000_2ch_" + std::string(count) + "ec");
    }
    EXPECT_EQ(std::tie(info.channel_mask, info.device, info.chain_tag, info.io_handle), std::tuple(0xCU, 2U, 5U, IN));

    for (const uint32_t type : {4, 5, 6, 7}) {
        in.input_type = type;
        EXPECT_EQ(NameFor(in) == "none", type == 5 || type == 6) << type;
    }
    // The loop ended on type 7, which does get a name, so only the missing device can cause the
    // "none" here.
    in.adev = nullptr;
    EXPECT_EQ(NameFor(in), "none");
    EXPECT_FALSE(AlgChainTarvRecord::GetAudioRecordInfo(nullptr, &info));
    EXPECT_FALSE(AlgChainTarvPlay::GetAudioDirectPlayInfo(nullptr, &info));
}

// At 48 kHz the whisper source gets no chain at all, although another source would get the record
// chain at that rate.
TEST_F(ChainNameTest, GivesAWhisperAChainOnlyAt16kOnAPhoneThatListensForIt) {
    in.source = AUDIO_SOURCE_WHISPER;
    in.sample_rate = 16000;
    EXPECT_EQ(NameFor(in), "none");
    WriteFile(DTS + "borani_whisper", "true");
    Boot();
    EXPECT_EQ(NameFor(in), "alg_chain_audio_soundtrigger_16000_2ch_2ec");
    in.sample_rate = 48000;
    EXPECT_EQ(NameFor(in), "none");
}

TEST_F(ChainNameTest, GivesEveryDirectPlaybackAChainAndTheSpecialOneOnlyWhereListed) {
    const std::string generic = "alg_chain_direct_audio_play";
    const std::string special = generic + "_48k_1ch_16bit";
    const auto store = [](const std::string& chains) {
        return "<AlgoStore><RxAlgoChain>" + chains + "</RxAlgoChain></AlgoStore>";
    };
    stream_out& direct = hal.AddVoipOutput(OTHER_OUT);
    // Three ways to miss the special name: no AlgoStore, a store without RxAlgoChain, and a list
    // that holds only another name. Each falls back to the generic chain.
    for (const std::string& xml : Lines{"", "<AlgoStore/>", store("<AlgoChain name='other'/>")}) {
        WriteConfig(xml);
        EXPECT_EQ(NameFor(direct), generic) << xml;
    }
    // The first entry has no name; it is logged and passed over, and the search still reaches the
    // second.
    WriteConfig(store("<AlgoChain/><AlgoChain name='" + special + "'/>"));
    EXPECT_EQ(NameFor(direct), special);
    EXPECT_EQ(NameFor(out), "none");
    for (const char* line : {"get AlgoStore node fail", "get RxAlgoChain node fail", "get algo chain name fail"}) {
        EXPECT_EQ(CountLogged(line), 1) << line;
    }

    // The special chain is still listed, but each of these differs from 48 kHz, one channel and 16
    // bits in one field: the rate, the channel mask, then the format. The last one, {48000, 1, 6,
    // 8}, is what the record is checked against below.
    for (const stream_out_config& config : {stream_out_config{44100, 1, 1, 8}, {48000, 3, 1, 8}, {48000, 1, 6, 8}}) {
        direct.config = config;
        EXPECT_EQ(NameFor(direct), generic);
    }
    EXPECT_EQ(std::tie(info.flags, info.device, info.channel_mask, info.format, info.direct, info.io_handle),
              std::tuple(8U, 2U, 1U, 6U, uint8_t{1}, OTHER_OUT));
}

// One instance of a module, as the algorithm manager holds it.
class Instance {
public:
    // Owns what create hands out, from construction to destruction. Copying is deleted because two
    // owners would release the same interface twice.
    explicit Instance(const alg_module* module) : module(module) { EXPECT_EQ(module->create(&itf), 0); }
    Instance(const Instance&) = delete;
    ~Instance() { module->release(itf); }

    int Command(uint32_t command, uint32_t size = 0, const void* data = nullptr) const {
        return itf->Command(itf, command, size, data, nullptr, nullptr);
    }

    // For 16 bits at 48 kHz.
    void Configure(uint32_t command, uint32_t channels, uint32_t frames = FakeHal::PERIOD_FRAMES) const {
        const alg_buffer_cfg format{
            .rate = FakeHal::RATE, .channels = channels, .format = AUDIO_FORMAT_PCM_16_BIT, .period_size = frames};
        const alg_module_cfg config{format, format};
        EXPECT_EQ(Command(command, sizeof config, &config), 0);
    }

    // Everything but the handle is zero, so the handle alone leads the module to its stream.
    int Init(int handle) const {
        const alg_chain_info info{.io_handle = handle};
        return Command(ALG_CMD_INIT, sizeof info, &info);
    }

    int Process(Samples& first, Samples& second) const { return Run(itf->Process, first, second); }
    // Takes the reference by value and passes it as both buffers, so the caller's samples can't
    // change. It needs the capture module, since the playback module leaves ProcessReverse null.
    int Reverse(Samples reference) const { return Run(itf->ProcessReverse, reference, reference); }

    const alg_interface* itf = nullptr;

private:
    // Sizes are given in bytes and follow the vectors' real lengths, whatever format was
    // configured before.
    int Run(decltype(alg_interface::Process) entry, Samples& first, Samples& second) const {
        alg_buffer firstBuffer{first.size() * sizeof(int16_t), 0, first.data()};
        alg_buffer secondBuffer{second.size() * sizeof(int16_t), 0, second.data()};
        return entry(itf, &firstBuffer, &secondBuffer);
    }

    const alg_module* const module;
};

using StreamModuleTest = StreamRig;

TEST_F(StreamModuleTest, BothModulesDescribeThemselvesAndCheckTheirArguments) {
    const struct {
        const alg_module* module;
        const char* id;
        const char* name;
    } cases[] = {
        {GetModuleStreamIn(), "99409940-0330-11e4-8ca3-0002a5d5c5dfd", "module tarv stream in"},
        {GetModuleStreamOut(), "99409940-0330-11e4-8ca3-0002a5d5c5dfg", "module tarv stream out"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.module->id, row.id);
        EXPECT_STREQ(row.module->name, row.name);
        EXPECT_EQ(row.module->create(nullptr), -EINVAL);
        // Nothing to compare: the call has to return without touching the null interface.
        row.module->release(nullptr);

        const Instance instance(row.module);
        const alg_interface* itf = instance.itf;
        EXPECT_EQ(itf->ProcessReverse == nullptr, row.module == GetModuleStreamOut());
        alg_descriptor descriptor;
        // Filled with ones, so that the zeros expected in reserved1 must have been written by
        // GetDesc.
        std::memset(&descriptor, 0xFF, sizeof descriptor);
        EXPECT_EQ(itf->GetDesc(itf, &descriptor), 0);
        EXPECT_STREQ(descriptor.name, row.name);
        EXPECT_THAT(descriptor.reserved1, Each(0));
        EXPECT_EQ(itf->GetDesc(itf, nullptr), -EINVAL);

        for (const uint32_t command : {1, 2, 3, 7}) {
            EXPECT_EQ(instance.Command(command), 0) << command;
        }
        // The -1 becomes the largest uint32_t, which covers the far end of the unknown commands.
        for (const uint32_t command : {4, 5, 6, 10, -1}) {
            EXPECT_EQ(instance.Command(command), -ENOENT) << command;
        }
        const char zeros[512] = {};
        // These commands carry a record and accept its exact size alone: 504 is taken, 503 and 505
        // are refused, and so is a null pointer with the right size. The array of 512 zeros is
        // long enough for the largest of them.
        for (const auto& [command, size] : {std::pair{0, 504}, {8, 64}, {9, 64}}) {
            EXPECT_EQ(instance.Command(command, size, nullptr), -EINVAL);
            EXPECT_EQ(instance.Command(command, size - 1, zeros), -EINVAL);
            EXPECT_EQ(instance.Command(command, size + 1, zeros), -EINVAL);
            EXPECT_EQ(instance.Command(command, size, zeros), 0);
        }
        alg_buffer buffer{};
        EXPECT_EQ(itf->Command(nullptr, 1, 0, nullptr, nullptr, nullptr), -EINVAL);
        EXPECT_EQ(itf->Process(nullptr, &buffer, &buffer), -EINVAL);
        EXPECT_EQ(itf->Process(itf, nullptr, &buffer), -EINVAL);
        EXPECT_EQ(itf->Process(itf, &buffer, nullptr), -EINVAL);
    }
}

TEST_F(StreamModuleTest, PlaysThroughTheStreamInTheManagersFormatUntilItIsReleased) {
    WatchAdm();
    // Differs from the manager's 48000 on purpose: the notes below must show the configured rate
    // and not the stream's.
    out.sample_rate = 44100;
    BootWith(PlayChain("increment"));
    Set("dump_audio_file=pcm_start");
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    {
        // The inner block ends the instance's life before the stream is stopped, so the last write
        // of the test runs without a module.
        const Instance playback(GetModuleStreamOut());
        playback.Configure(ALG_CMD_SET_CONFIG, 2);
        const auto play = [&] {
            Samples first(STEREO, 10);
            Samples second(STEREO);
            EXPECT_EQ(playback.Process(first, second), 0);
            EXPECT_THAT(second, Each(11));
            return TakeNotesOf({"adm", "VoipScene.update"});
        };
        const std::string before = "adm.detect 13 BeforeTarvWrite 2 48000 1 1920 10";
        const std::string after = "adm.detect 13 AfterTarvWrite 2 48000 1 1920 11";
        // The first period after an Init updates the scene and the second does not; a repeated
        // Init has to bring the update back. The 1920 in the notes is a period in bytes: 480
        // frames of 2 channels at 2 bytes.
        for (int inits = 0; inits < 2; ++inits) {
            EXPECT_EQ(playback.Init(OUT), 0);
            EXPECT_THAT(play(), ElementsAre(before, "VoipScene.update 0 13", after));
            EXPECT_THAT(play(), ElementsAre(before, after));
        }
    }
    Out(OUT, {TARV_OP_STOP, TARV_OP_UPDATE});
    // Four groups, one for each call of play: two periods after each of two Inits.
    EXPECT_THAT(Dumped("out_13", "TarvStreamTrace"),
                ::testing::MatchesRegex("point,used\n(start,.*\nbefore_algo,.*\nafter_algo,.*\nstop,[0-9]+\n){4}"));
    EXPECT_THAT(Write(OUT), Each(10));
}

TEST_F(StreamModuleTest, NeverWritesPastASmallerOutputBuffer) {
    const Instance playback(GetModuleStreamOut());
    // The output is configured for half the samples of the input, while the real buffer holds
    // STEREO samples. A write past the configured end therefore lands in the second half, where a
    // 5 would change, and not outside the vector.
    alg_module_cfg config{.in = {.channels = 2, .format = AUDIO_FORMAT_PCM_16_BIT, .period_size = MONO}};
    config.out = config.in;
    config.out.channels = 1;
    playback.Command(ALG_CMD_SET_CONFIG, sizeof config, &config);
    Samples first(STEREO, 10);
    Samples second(STEREO, 5);

    EXPECT_EQ(playback.Process(first, second), -EINVAL);
    EXPECT_THAT(Samples(second.begin() + MONO, second.end()), Each(5));
    EXPECT_TRUE(Logged("E copy data to out buffer failed"));
}

class CaptureModuleTest : public StreamRig {
protected:
    // Leaves Init to the tests, because what happens before it and on repeating it is part of what
    // they check. The dump must be on before the first period, as NextEcho reads from it.
    void SetUp() override {
        BootWith(CaptureChain("increment", "main,ec"));
        Set("dump_audio_file=pcm_start");
        In(IN, {TARV_OP_OPEN, TARV_OP_START});
        capture.Configure(ALG_CMD_SET_CONFIG, 1);
        capture.Configure(ALG_CMD_SET_CONFIG_REVERSE, 1);
    }

    // Captures a period, and answers the echo reference that the stream was given with it.
    std::string NextEcho() {
        const size_t earlier = Dumped("in_14", "in_raw1").size();
        first.assign(MONO, 10);
        EXPECT_EQ(capture.Process(first, second), 0);
        return Dumped("in_14", "in_raw1").substr(earlier);
    }

    const Instance capture{GetModuleStreamIn()};
    Samples first = Samples(MONO, 10);
    Samples second = Samples(MONO, 5);
};

TEST_F(CaptureModuleTest, ProcessesTheFirstBufferWithTheLastEchoReference) {
    ASSERT_EQ(capture.Init(IN), 0);
    EXPECT_EQ(capture.Reverse(Samples(MONO, 7)), 0);
    EXPECT_EQ(NextEcho(), BytesOf(Samples(MONO, 7)));
    // No new reference came in between, so the last one is used again and not cleared after one
    // period.
    EXPECT_EQ(NextEcho(), BytesOf(Samples(MONO, 7)));
    EXPECT_THAT(first, Each(11));
    EXPECT_THAT(second, Each(5));

    In(IN, {TARV_OP_STOP});
    EXPECT_THAT(Dumped("in_14", "TarvStreamTrace"),
                ::testing::MatchesRegex("point,used\n(start,.*\nbefore_algo,.*\nafter_algo,.*\nstop,[0-9]+\n){2}"));
}

TEST_F(CaptureModuleTest, EveryInitStartsFromSilenceAndNoLaterFormatReadsPastIt) {
    capture.Init(IN);
    capture.Reverse(Samples(MONO, 7));
    capture.Init(IN);
    EXPECT_EQ(NextEcho(), BytesOf(Samples(MONO)));

    // The echo buffer was sized at Init for one channel. Asking for two afterwards must still give
    // MONO samples, while a shorter period shrinks what is read to MONO / 2.
    capture.Configure(ALG_CMD_SET_CONFIG_REVERSE, 2);
    EXPECT_EQ(NextEcho(), BytesOf(Samples(MONO)));
    capture.Configure(ALG_CMD_SET_CONFIG_REVERSE, 1, MONO / 2);
    EXPECT_EQ(NextEcho(), BytesOf(Samples(MONO / 2)));
}

TEST_F(CaptureModuleTest, RefusesToRunWithoutAnEchoBuffer) {
    EXPECT_EQ(capture.Process(first, second), -EINVAL);
    EXPECT_EQ(capture.Reverse(second), -EINVAL);

    ASSERT_EQ(capture.Init(IN), 0);
    // Configuring accepts the huge period; the failure comes with the next Init, which allocates.
    // The buffer of the earlier Init is then no longer usable either, so both directions refuse
    // again and the samples stay at 10.
    capture.Configure(ALG_CMD_SET_CONFIG_REVERSE, 1, UINT32_MAX);
    EXPECT_EQ(capture.Init(IN), -ENOMEM);
    EXPECT_TRUE(Logged("E create ec buffer failed"));
    EXPECT_EQ(capture.Process(first, second), -EINVAL);
    EXPECT_EQ(capture.Reverse(second), -EINVAL);
    EXPECT_THAT(first, Each(10));
}

}  // namespace
}  // namespace tarv::test
