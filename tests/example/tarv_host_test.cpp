/*
 * Runs the tarv-host program as a separate process and judges it by its exit status, its printed
 * account and the files it leaves. Each test prepares WAV files or altered copies of the example
 * phone in a temporary directory and calls Run, which changes into it, so paths in the arguments
 * are relative. Covered are a plain call, the user's own audio and parameters, the choice of
 * plug-ins, refused input, and mistakes that are reported while the call still goes through.
 */
#include <sys/wait.h>

#include <sndfile.hh>
#include <sstream>

#include "host/phone.h"
#include "support/phone_test.h"

namespace tarv::test {
namespace {

using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::Not;
using ::testing::StartsWith;
using Samples = std::vector<int16_t>;

// The temporary phone serves only as a working directory.
class TarvHostTest : public PhoneTest {
protected:
    // Answers the exit status. `out` and `err` then hold what was printed.
    int Run(const std::string& arguments, const std::string& environment = "") {
        // The environment text stands before the command, where the shell takes it as assignments
        // for that command alone.
        const std::string command =
            "cd '" + PathOf("/").string() + "' && " + environment + " " TARV_HOST_COMMAND " " + arguments;
        // Both streams go to files in the working directory, which are read back below and
        // overwritten by the next run.
        const int status = std::system((command + " >stdout 2>stderr").c_str());
        out = ReadFile("stdout");
        err = ReadFile("stderr");
        // A program killed by a signal gives -1, which no expected status equals.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A second of one value, unless another length is given.
    void WriteWav(const char* name, int rate, int16_t value, int channels = 1, int frames = 0) const {
        // The round brackets matter: they ask for that many copies of the value, while braces
        // would make a list of two samples.
        const Samples samples(channels * (frames != 0 ? frames : rate), value);
        // The handle is a temporary, so the file is complete and closed at the end of the
        // statement, before any run reads it.
        SndfileHandle(PathOf(name).c_str(), SFM_WRITE, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate)
            .write(samples.data(), std::ssize(samples));
    }

    Samples ReadWav(const char* name) const {
        SndfileHandle file(PathOf(name).c_str());
        // Frames equal samples only in a mono file.
        Samples samples(file.frames());
        file.read(samples.data(), file.frames());
        return samples;
    }

    // The example phone, with one text of its main XML replaced throughout.
    void MakePhone(const std::string& name, const std::string& from, const std::string& to) const {
        example::CopyPhone(TARV_EXAMPLE_PHONE, PathOf(name));
        std::string xml = ReadFile(name + MAIN_XML);
        // Moves past the inserted text, because it may contain the text sought: playback="false"
        // is replaced by itself plus a devices attribute and would otherwise be found without end.
        for (size_t at = 0; (at = xml.find(from, at)) != std::string::npos; at += to.size()) {
            xml.replace(at, from.size(), to);
        }
        WriteFile(name + MAIN_XML, xml);
    }

    std::string out;
    std::string err;
};

TEST_F(TarvHostTest, RunsTheCallAndTellsWhatHappened) {
    ASSERT_EQ(Run("--out call"), 0) << out << err;

    for (const char* told : {"scene VoipScene, chain prepare->gain_gain_module",
                             "scene VoipScene, chain prepare->aec_aec_module", "\"voip-earpiece\"", "power on 0x1",
                             "\"voip-speaker\"", "power on 0x2", "async c00c4170 09df0b00", "call/cleaned.wav"}) {
        EXPECT_THAT(out, HasSubstr(told));
    }
    EXPECT_THAT(out, Not(AnyOf(HasSubstr("errors"), HasSubstr("no chain fits"))));
    EXPECT_EQ(err, "");
    EXPECT_THAT(ReadFile("call/library.log"), HasSubstr("tarv audio init ok"));
    // On its own platform the example logs no error. A late period is the workstation's.
    std::istringstream log(ReadFile("call/library.log"));
    for (std::string line; std::getline(log, line);) {
        EXPECT_THAT(line, AnyOf(Not(StartsWith("E ")), HasSubstr(" process used ")));
    }

    // The last second of the files bears the account out: 15 dB is a factor of 32.
    const auto energy = [this](const char* name) {
        const Samples samples = ReadWav(name);
        EXPECT_EQ(samples.size(), 12 * 48000);
        double sum = 0;
        // Of the twelve seconds only the last counts, samples 528000 to 575999, which leaves the
        // canceller eleven to settle.
        for (size_t i = 11 * 48000; i < samples.size(); ++i) {
            sum += samples[i] * samples[i];
        }
        return sum;
    };
    // These are sums of squares, so 15 dB is 10^1.5, about 31.6, and not the smaller ratio of
    // amplitudes.
    EXPECT_GT(energy("call/microphone.wav"), 32 * energy("call/cleaned.wav"));
}

TEST_F(TarvHostTest, TakesTheUsersAudioAndParameters) {
    // The lengths differ on purpose. The shorter file decides, and its last 50 frames are dropped:
    // 20000 frames at 16000 Hz are 125 stretches of 10 ms.
    WriteWav("far.wav", 16000, 1000, 1, 20050);
    WriteWav("mic.wav", 16000, 7, 1, 30000);

    // The quotes keep the shell from ending the command at the semicolon. One --ask with two keys
    // gets a line for each.
    ASSERT_EQ(Run("--far far.wav --mic mic.wav --set gain_percent=50 --ask gain_percent --ask 'none;ASR_AEC' --dump "
                  "--out call"),
              0)
        << out << err;

    // 50 percent turns 1000 into 500, while the microphone's 7 is recorded unchanged.
    EXPECT_EQ(ReadWav("call/played.wav"), Samples(20000, 500));
    EXPECT_EQ(ReadWav("call/microphone.wav"), Samples(20000, 7));
    EXPECT_THAT(out, AllOf(HasSubstr("asked       gain_percent: 50\n"), HasSubstr("asked       none: no answer\n"),
                           HasSubstr("asked       ASR_AEC: OFF\n")));
    EXPECT_THAT(List("call/phone/data/vendor/log/audio_logs/audio_hook"),
                ElementsAre(StartsWith("pcm_in_"), StartsWith("pcm_out_")));
}

TEST_F(TarvHostTest, PrefersAPlugInThatTheLoaderFinds) {
    WriteWav("far.wav", 8000, 1000);
    // An empty file first, so that its directory exists: copy_file creates none. That in turn
    // calls for overwrite_existing below.
    WriteFile("plugins/libampkit.so", "");
    std::filesystem::copy_file(example::LibraryDirectory() / "plugins/libechorange.so", PathOf("plugins/libampkit.so"),
                               std::filesystem::copy_options::overwrite_existing);

    ASSERT_EQ(Run("--far far.wav --out call", "LD_LIBRARY_PATH=plugins"), 0) << out << err;
    // The echo library under the amplifier's name lacks the amplifier's functions, so this
    // complaint shows that the file in LD_LIBRARY_PATH was the one loaded.
    EXPECT_THAT(out, HasSubstr("devPowerOnPtr is null"));

    WriteFile("plugins/libampkit.so", "no library");
    // A new output directory, since one with content is refused and would hide the error wanted
    // here. A broken file found by the loader ends the run, with no falling back to another
    // plug-in.
    EXPECT_EQ(Run("--far far.wav --out other", "LD_LIBRARY_PATH=plugins"), 1);
    EXPECT_THAT(err, StartsWith("tarv-host: cannot load libampkit.so"));
}

TEST_F(TarvHostTest, GivesOneMessageAndFailsForEachKindOfBadInput) {
    WriteWav("8k.wav", 8000, 1);
    WriteWav("16k.wav", 16000, 1);
    WriteWav("44k.wav", 44100, 1);
    WriteWav("stereo.wav", 8000, 1, 2);
    WriteWav("short.wav", 8000, 1, 1, 10);
    WriteFile("text.wav", "no audio at all");
    // Serves twice, as an output directory that is not empty and as a directory that is no phone.
    // Its content is checked at the end.
    WriteFile("full/keep", "mine");
    MakePhone("broken", "</Scenes>", "</Scene>");
    MakePhone("misspelt", "thirdmodem=1", "thirdmoden=1");
    MakePhone("mdoule", R"(module="gain_module")", R"(mdoule="gain_module")");
    MakePhone("dri", R"(<channels dir="out")", R"(<channels dri="out")");
    MakePhone("lacking", "name=\"aec\"", "name=\"absent\"");
    // A well-formed phone whose call runs but removes no echo, so that the fault shows only in the
    // measured result.
    MakePhone("echoing", "playback=\"false\"", "playback=\"false\" devices=\"0x1\"");

    const std::pair<const char*, const char*> cases[] = {
        {"--loud", "unknown option --loud"},
        {"--far", "--far needs a value"},
        {"--mic 8k.wav", "--mic needs --far"},
        {"--far absent.wav", "absent.wav: cannot read"},
        {"--far text.wav", "text.wav: cannot read"},
        {"--far stereo.wav", "stereo.wav: has 2 channels"},
        {"--far 44k.wav", "44k.wav: is at 44100 Hz"},
        {"--far short.wav", "short.wav: must last"},
        {"--far 8k.wav --mic 16k.wav", "they must be the same"},
        {"--out full", "full is not empty"},
        {"--phone full", "full is no phone"},
        {"--phone broken --out broken/call", "is inside the phone"},
        {"--phone broken", "mismatched tag"},
        {"--phone misspelt", "invalid factor key thirdmoden in expression \"satellite call\" of group primary"},
        {"--phone mdoule", "get algo module prop value fail in Algo 2 of AlgoChain 1 of scene VoipScene"},
        {"--phone dri",
         "get algo AlgoLib->aec->aec_module format dir prop value fail in channels of Algo 2 of AlgoChain 2 of scene "
         "VoipScene"},
        {"--phone lacking", "the capture chain of VoipScene could not be built"},
        {"--phone echoing", "the echo dropped by 0.0 dB"},
    };
    for (const auto& [arguments, message] : cases) {
        // A run may get far enough to write its output before it fails, and the next would then be
        // refused for a directory that is not empty.
        Remove("call");
        // A row with its own --out comes later on the command line and takes the place of this
        // one.
        EXPECT_EQ(Run(std::string("--out call ") + arguments), 1) << arguments;
        EXPECT_THAT(err, AllOf(StartsWith("tarv-host: "), HasSubstr(message))) << arguments;
        // Exactly one line, so errors that follow from the first are not printed after it.
        EXPECT_EQ(std::ranges::count(err, '\n'), 1) << err;
    }
    EXPECT_EQ(ReadFile("full/keep"), "mine");
}

TEST_F(TarvHostTest, NamesAMistakeThatTheLibraryRunsWithAndEachErrorOnce) {
    const struct {
        std::string from;
        std::string to;
        // The text expected in the account. Most rows end in a line break, so that nothing more
        // may follow on that line.
        std::string row;
        // Guards against an error being told again for each period. The changed frame length is
        // rightly told twice.
        size_t times;
    } cases[] = {
        {R"("VoipScene")", R"("VoIPScene")", "errors      invalid scene name VoIPScene\n", 1},
        {R"("AUDIO_DEVICE_OUT_SPEAKER" custom_key="voip-speaker")",
         R"("AUDIO_DEVICE_OUT_SPEAKR" custom_key="voip-speaker")",
         "errors      unknown out_device AUDIO_DEVICE_OUT_SPEAKR in expression \"voip on speaker\" of group primary\n",
         1},
        {R"("AUDIO_DEVICE_IN_BACK_MIC" custom_key="voip-handsfree-mic")",
         R"("AUDIO_DEVICE_IN_BAK_MIC" custom_key="voip-handsfree-mic")",
         "errors      unknown in_device AUDIO_DEVICE_IN_BAK_MIC in expression \"voip hands-free microphone\" of group "
         "primary\n",
         1},
        {R"(<Scene name="LvmScene" priority="130"/>)",
         R"(<Scene name="SoundBoostScene" priority="130"><Configs><LoopStream in_pcm_config="1,48000,240,2,0" )"
         R"(out_pcm_config="2,48000,240,2,0"/></Configs></Scene>)",
         "errors      create loop stream fail\n              invalid scene name SoundBoostScene\n", 1},
        {R"(frame_tms="10")", R"(frame_tms="20")", "capture     no chain fits\n", 2},
        {R"(playback="true" interlaced)", R"(playback="true" devices="0x1" interlaced)", "playback    no chain fits\n",
         1},
        {R"(<Algo class="AlgoPrepare" name="prepare" module=""/>)", "", "stream 21, chain uid=0 gets no audio", 1},
        {R"(<channels map="left"/>)", R"(<channels map="left,right"/>)", "out bytes 320 over 160\n", 1},
    };
    WriteWav("far.wav", 8000, 1000);
    for (const auto& row : cases) {
        Remove("call");
        // Starts from the unchanged example each time, so the mistakes of earlier rows do not pile
        // up.
        MakePhone("phone", row.from, row.to);
        // The status is 0 for all of these: the call goes through and the mistake is only
        // reported.
        ASSERT_EQ(Run("--far far.wav --phone phone --out call"), 0) << out << err;
        size_t times = 0;
        for (size_t at = 0; (at = out.find(row.row, at)) != std::string::npos; ++at) {
            ++times;
        }
        EXPECT_EQ(times, row.times) << out;
    }
}

TEST_F(TarvHostTest, DoesNotTakeALatePeriodForAMistake) {
    WriteWav("far.wav", 48000, 1000);
    example::CopyPhone(TARV_EXAMPLE_PHONE, PathOf("phone"));
    // Appended to the phone's own properties, which must stay. With this one set, the library logs
    // how long its processing took.
    WriteFile("phone/etc/properties", ReadFile("phone/etc/properties") + "vendor.tarv.audio.trace.ticks=1\n");

    ASSERT_EQ(Run("--far far.wav --phone phone --out call"), 0) << out << err;
    // Proves that the late-period line was really logged. Without this, the check below could pass
    // with nothing to ignore.
    EXPECT_THAT(ReadFile("call/library.log"), HasSubstr("process used"));
    EXPECT_THAT(out, Not(HasSubstr("errors")));
}

TEST_F(TarvHostTest, ExplainsItsOptions) {
    EXPECT_EQ(Run("--help"), 0);
    EXPECT_THAT(out, StartsWith("Usage: tarv-host"));
    for (const char* told : {"one microphone beside an echo reference, whatever the phone has",
                             "between a second and an hour", "'gain_percent;ASR_AEC'", "each key's answer"}) {
        EXPECT_THAT(out, HasSubstr(told));
    }
}

}  // namespace
}  // namespace tarv::test
