// From a mode's XML, its OEM records and its parameter file to the bytes at the DSP.
#include "dsp/dsp_test.h"
#include "utils/misc_helps.h"

namespace tarv::test {
namespace {

// With neither an answer nor a packet wanted, the value's bytes reach the DSP bare, so a test can
// compare them directly.
const std::string RAW = "NoResult,NoPacket";
// Same answer kind, but the value is framed: a 20-byte header with module, sub id, lengths and
// command comes before it.
const std::string PACKED = "NoResult,CommonPacket";
const std::string PARAMETERS = "/odm/etc/audio/ultrasonic/default_zone.xml";

// The vendor and place are the ones the algorithm looks up in these tests. `attributes` lands on
// the PLACE tag, where FORMAT sets the width of the numbers.
std::string Room(const std::string& entries, const std::string& attributes = "") {
    return "<VENDOR NAME='NONE'><PLACE NAME='IN_NORMAL_ROOM' " + attributes + ">" + entries + "</PLACE></VENDOR>";
}

class DspAlgoModeTest : public DspTest {
protected:
    void WriteParameters(const std::string& content, const std::string& path = PARAMETERS) const {
        WriteFile(path, "<PARAMETERS>" + content + "</PARAMETERS>");
    }

    // What a fresh algorithm sends for its mode "m". It has no idle mode.
    Lines Enter(const std::string& modes, const std::string& attributes = "xml_name='zone'") const {
        Configure(Algo(PSZ, modes, attributes));
        // Drops the log of earlier rounds, so that a later check in a loop sees only this switch.
        TakeLog();
        const Lines sent = Open(1, PSZ, "m");
        // The record was taken before this, so what closing sends is not in the answer. Closing
        // also lets the next call in the same test begin with a new algorithm.
        Close(1);
        return sent;
    }
};

// All rows go into one mode, so a single switch has to keep their order, whatever mix of value
// sources, packings and call kinds they use.
TEST_F(DspAlgoModeTest, SendsEveryKindOfMessageInDocumentOrder) {
    WriteFile("/mnt/oem/calib", "\x01\x02\x03\x04\x05");
    // Without a FORMAT each number takes 16 bits, low byte first: -2 becomes feff and 258, which
    // is 0x0102, becomes 0201.
    WriteParameters(Room("<NV NAME='near' VALUE='-2,258'/>"));
    const struct {
        std::string message;
        // For the first row, 0700 is the sub id and 0b00 the module. The length 0c is 12: four
        // bytes for command 2 and size 8, then the five data bytes padded to eight. The type 'OEM'
        // does not match 'oem', so its value is read as a number and ' +7abc' gives 7.
        std::string wire;
    } cases[] = {
        {Msg("1,7,2", PACKED, "oem", "calib"), ASYNC + "07000b00030000000f0000000c000000020008000102030405000000"},
        {Msg("1,7,2", RAW, "oem", "calib"), ASYNC + "0102030405"},
        {Msg("2,0x1234,3", PACKED, "xml", "near"), "sync 40184171 34120b00030000000f0000000800000003000400feff0201"},
        {Msg("4", RAW, "xml", "near"), "sync 40184184 feff0201"},
        {Msg("3,1,4", PACKED, "int", "12"), ASYNC + "01000b00030000000f00000008000000040004000c000000"},
        {Msg("6", "", "int", "-1"), "sync c00c417d ffffffff"},
        {Msg("1", RAW, "OEM", " +7abc"), ASYNC + "07000000"},
        {"<msg id='2,1,5' attr='PackedResult,CommonPacket' type='none'/>",
         "sync 40184171 01000b00030000000f0000000400000005000000"},
        {Msg("5,1,6", PACKED, "none", ""), ASYNC + "09df0b00030000000f0000000400000006000000"},
    };
    std::string list;
    Lines wire;
    for (const auto& row : cases) {
        list += row.message;
        wire.push_back(row.wire);
    }
    EXPECT_EQ(Enter(Mode("m", list)), wire);
    EXPECT_TRUE(Logged("I switch to place IN_NORMAL_ROOM mode m success"));
}

// A value that cannot be fetched costs only its own message. This differs from a badly written
// message, which costs the whole mode.
TEST_F(DspAlgoModeTest, LeavesOutAMessageThatCannotBeMadeAndSendsTheRest) {
    // A file that exists but is empty gives a size error, while a missing one gives a read error.
    WriteFile("/mnt/oem/blank", "");
    const struct {
        std::string type;
        std::string value;
        std::string error;
    } cases[] = {
        {"oem", "", "E oem id is empty"},
        {"oem", "absent", "E oem read fail for absent"},
        {"oem", "blank", "E oem value size error for blank"},
        {"xml", "", "E xml msg scene is empty"},
        {"xml", "near", "E xml file zone is not valid"},
        {"int", "abc", "E msg value invalid abc"},
        {"int", "2147483648", "E msg value invalid 2147483648"},
    };
    for (const auto& row : cases) {
        // The bad message sits between two good ones, so the marks show that sending goes on past
        // it. 2147483648 is one more than a 32-bit int holds.
        EXPECT_EQ(Enter(Mode("m", Mark(1) + Msg("1", PACKED, row.type, row.value) + Mark(2))), Marks({1, 2}));
        EXPECT_TRUE(Logged(row.error)) << row.error;
    }
}

TEST_F(DspAlgoModeTest, SendsNothingOfAModeThatIsBadlyWritten) {
    // The good message comes first. If messages went out while the list was still being parsed,
    // mark 1 would reach the DSP before the error was found.
    const auto after = [](const std::string& message) { return Mode("m", Mark(1) + message); };
    const struct {
        std::string mode;
        std::string error;
    } cases[] = {
        {after("<msg attr='' type='int'/>"), "E msg id config fail"},
        {after(Msg("0,1,2", RAW, "int", "2")), "E msg id value invalid 0,1,2"},
        {after("<msg id='1' type='int'/>"), "E msg attr config fail"},
        {after(Msg("1", "NormalResult,NoPacket", "int", "2")), "E msg attr value invalid NormalResult,NoPacket"},
        {after(Msg("1", "NoResult,commonpacket", "int", "2")), "E msg attr value invalid NoResult,commonpacket"},
        {after("<msg id='1' attr=''/>"), "E msg type config fail"},
        {Mode("m", Mark(1), "<msg/>"), "E msg id config fail"},
        {"<Mode name='m'/>", "E get in msg list node fail"},
        {Mode("m", ""), "I no exit msg list"},
        {Mode("m", Msg("1", RAW, "none", "") + Mark(1)), "E reqMsg is null"},
    };
    // A bad exit list blocks entry as well, since both lists are read before anything is sent. The
    // last row is well formed but has no bytes to send without a packet, so its send fails and
    // mark 1 behind it stays unsent.
    for (const auto& row : cases) {
        EXPECT_THAT(Enter(row.mode), IsEmpty()) << row.mode;
        EXPECT_TRUE(Logged(row.error)) << row.mode;
        EXPECT_TRUE(Logged("E place IN_NORMAL_ROOM mode m in fail")) << row.mode;
    }
}

TEST_F(DspAlgoModeTest, MakesNoXmlMessageOfValuesThatCannotBeHadSoThatAModeOfItAloneFails) {
    // 70000 does not fit the default 16 bits, so the whole scene is unusable, including its valid
    // 1.
    WriteParameters(Room("<NV NAME='wide' VALUE='1,70000'/>"));
    for (const std::string scene : {"wide", "absent"}) {
        const std::string message = Msg("1,1,7", PACKED, "xml", scene);
        EXPECT_THAT(Enter(Mode("m", message)), IsEmpty()) << scene;
        EXPECT_TRUE(Logged("E place IN_NORMAL_ROOM mode m in fail")) << scene;
        EXPECT_FALSE(Logged("I switch to place IN_NORMAL_ROOM mode m success")) << scene;
        // The same message beside good ones is merely left out. Entry fails only when no message
        // is left.
        EXPECT_EQ(Enter(Mode("m", Mark(1) + message + Mark(2))), Marks({1, 2})) << scene;
    }
}

TEST_F(DspAlgoModeTest, TakesTheFirstModeOfThatExactName) {
    // The nameless mode is logged and passed over, 'M' differs in case, and the second 'm' is not
    // reached.
    EXPECT_EQ(Enter("<Mode/>" + Mode("M", Mark(1)) + Mode("m", Mark(2)) + Mode("m", Mark(3))), Marks({2}));
    EXPECT_TRUE(Logged("E get mode name fail"));
}

TEST_F(DspAlgoModeTest, TakesTheBytesOfItsPlaceAndSceneFromASoundParameterFile) {
    const std::string near = "<NV NAME='near' VALUE='1,-1'/>";
    const std::string other = "<NV NAME='far' VALUE='9'/>";
    const struct {
        std::string content;
        // With 8 bits per number '1,-1' is 01ff, and with 16 bits, also the default, it is
        // 0100ffff. LIB and PARA may be absent, but one that is present must carry its version.
        std::string bytes;
        std::string error;
    } cases[] = {
        {Room(other + near + "<NV NAME='near' VALUE='9'/>", "FORMAT='FormatBit8'"), "01ff"},
        {"<LIB LIB_VERSION='1'/><PARA PARA_VERSION='2'/>" + Room(near, "FORMAT='FormatBit16'"), "0100ffff"},
        {"<VENDOR NAME='OTHER'/><VENDOR NAME='NONE'><PLACE NAME='CAR'/><PLACE NAME='IN_NORMAL_ROOM'>" + near +
             "</PLACE></VENDOR>",
         "0100ffff"},
        {Room(near, "FORMAT='FormatBit32'"), "", "E xml value size error for near"},
        {"<LIB/>" + Room(near), "", "E lib version config error"},
        {"<LIB LIB_VERSION='1'/><PARA/>" + Room(near), "", "E para version config error"},
        {"<unclosed>", "", "E xml file zone is not valid"},
        {"<VENDOR NAME='OTHER'/>", "", "E get vendor node fail"},
        {"<VENDOR NAME='NONE'/>", "", "E get node -TPLACE;-PNAME=IN_NORMAL_ROOM fail"},
        {Room("<NV/>" + near), "", "E get name node fail for scene near"},
        {Room("<NV NAME='near'/>"), "", "E get value node fail for scene near"},
        {Room(other), "", "E get scene near node fail"},
    };
    for (const auto& row : cases) {
        WriteParameters(row.content);
        // A missing value leaves the mode without messages, so nothing at all is expected then.
        EXPECT_EQ(Enter(Mode("m", Msg("1", RAW, "xml", "near"))),
                  row.bytes.empty() ? Lines{} : Lines{ASYNC + row.bytes})
            << row.content;
        // Rows that give bytes name no error and pass on the first condition.
        EXPECT_TRUE(row.error.empty() || Logged(row.error)) << row.error;
    }
}

TEST_F(DspAlgoModeTest, ReadsItsFilesAnewAtEverySwitchAndPrefersTheCustomizedOne) {
    Configure(Algo(PSZ, Mode("m", Msg("1", RAW, "xml", "near")), "xml_name='zone'"));
    WriteParameters(Room("<NV NAME='near' VALUE='1,0'/>"));
    // The numbers 1 and 0 at 16 bits are 01000000, the same bytes as mark 1. Handle 1 stays open
    // from here on, so the same algorithm has to notice each change.
    EXPECT_EQ(Open(1, PSZ, "m"), Marks({1}));

    // The first file is still in place, so this one is found by preference and not for want of
    // another.
    WriteParameters(Room("<NV NAME='near' VALUE='2,0'/>"), "/odm/etc/audio/customize/default_zone.xml");
    EXPECT_EQ(Open(1, PSZ, "m"), Marks({2}));

    // The modes are read again too: mark 3 arrives although the algorithm was made from the
    // earlier XML.
    Configure(Algo(PSZ, Mode("m", Mark(3))));
    EXPECT_EQ(Open(1, PSZ, "m"), Marks({3}));
}

TEST_F(DspAlgoModeTest, NamesItsParameterFileAfterTheProductAndTheAmplifiersChip) {
    const std::string mode = Mode("m", Msg("1", RAW, "xml", "near"));
    const std::string attributes = "xml_name='zone' smartpa_related='true'";
    MiscHelps::PropertySetValue("const.product.identifier", "p1");
    // The name joins the product p1, the amplifier's chip and xml_name.
    WriteParameters(Room("<NV NAME='near' VALUE='1,0'/>"), "/odm/etc/audio/customize/p1_chip_zone.xml");

    EXPECT_THAT(Enter(mode, attributes), IsEmpty());
    // No plug-in has named a chip yet, so nothing stands before the underscore.
    EXPECT_TRUE(Logged("E algo xml _zone not found"));

    InstallPlugin("fake_ampkit");
    Boot();
    EXPECT_EQ(Enter(mode, attributes), Marks({1}));
}

TEST_F(DspAlgoModeTest, RunsOnlyWhereItsSwitchNodeSaysTrue) {
    WriteFile("/sys/on", "true\n");
    // Only the word counts, with its line end allowed. A 1 does not switch the algorithm on, nor
    // does a missing node.
    WriteFile("/sys/off", "1\n");
    EXPECT_EQ(Enter(Mode("m", Mark(1)), "switch='/sys/on'"), Marks({1}));
    for (const std::string node : {"/sys/off", "/sys/absent"}) {
        EXPECT_THAT(Enter(Mode("m", Mark(1)), "switch='" + node + "'"), IsEmpty());
        EXPECT_TRUE(Logged("E dsp algo not enable"));
    }
}

TEST_F(DspAlgoModeTest, ThePszAlgorithmLogsTheSceneAndStatusThatTheDspAnswers) {
    const auto query = [](const std::string& id) { return Msg(id, "NormalResult,CommonPacket", "none", ""); };
    AnswerDsp([](std::span<const uint8_t> request, std::span<uint8_t> reply) {
        // Byte 16 of a packet is the low byte of the command, so command 0 is answered with 6 and
        // command 1 with 7. The algorithm reads its value from byte 8.
        reply[8] = static_cast<uint8_t>(request[16] + 6);
        return 0;
    });
    Enter(Mode("m", query("5,0,0") + query("5,0,1") + query("5,1,1") + query("5,0,2")));
    EXPECT_TRUE(Logged("I dsp algo scene is 6"));
    EXPECT_TRUE(Logged("I dsp algo status is 7"));
    // The prefix fits both the scene and the status line, so a count of 2 shows that sub id 1 and
    // command 2 logged neither.
    EXPECT_EQ(CountLogged("I dsp algo s"), 2);

    AnswerDsp([](auto, auto) { return -EIO; });
    Enter(Mode("m", query("5,0,1")));
    // A failed call must not have its buffer taken for an answer. Enter emptied the log first, so
    // the lines above cannot satisfy this by accident.
    EXPECT_FALSE(Logged("I dsp algo s"));
}

}  // namespace
}  // namespace tarv::test
