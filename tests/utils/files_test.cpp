/*
 * Tests the helpers for nodes, directories, times, properties and factory records against real
 * files. Most tests derive from PhoneTest, so the paths they use lie below its temporary root, and
 * each needs a process of its own. They write a file, call the helper, and then check its result,
 * the file or the log. The time tests need no phone.
 */
#include <chrono>
#include <set>
#include <thread>

#include "support/phone_test.h"
#include "support/shortages.h"
#include "utils/knode.h"
#include "utils/misc_helps.h"
#include "utils/tarv_config.h"

namespace tarv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr const char* NODE = "/sys/node";

using KnodeTest = PhoneTest;

TEST_F(KnodeTest, ReadsATextWithoutItsTerminatorAndLineEnd) {
    // The s suffix keeps the zero byte, which a plain literal would end at: "true\0"s has five
    // bytes. Spaces and inner line ends have to survive.
    const std::pair<std::string, std::string> cases[] = {
        {"true\0"s, "true"},  {"true\n", "true"}, {"true\n\0"s, "true"},
        {" a\nb ", " a\nb "}, {"\n", ""},         {std::string(5000, 'x'), std::string(5000, 'x')},
    };
    for (const auto& [content, expected] : cases) {
        WriteFile(NODE, content);
        std::string text = "?";
        EXPECT_EQ(KnodeReader(NODE).ReadRawStr(text), 0);
        EXPECT_EQ(text, expected);
    }
    // 2 MiB is refused as too long, while the 5000 characters above are read whole. "/sys" exists
    // too, but as the directory around the node.
    WriteFile(NODE, std::string(2 << 20, 'x'));
    for (const char* unreadable : {"/sys/missing", "/sys", NODE}) {
        EXPECT_EQ(KnodeReader(unreadable).ReadOr("fallback"), "fallback") << unreadable;
    }
}

TEST_F(KnodeTest, ReadsTheNumberThatANodeStartsWithAndRefusesOneThatDoesNotFit) {
    constexpr int DEFAULT = 99;
    // Each case is content, base and expected number, where base 0 reads decimal, 1 hexadecimal
    // and 2 octal. Reading stops at the first character that does not belong: "178" in octal gives
    // 017, and "0x1f" in decimal gives 0. DEFAULT as the expected number also means that the call
    // returns -1, so no valid case may use 99.
    const std::tuple<const char*, int, int> cases[] = {
        {" \t+12ch", 0, 12},
        {"-2147483648", 0, INT32_MIN},
        {"0x1f", 0, 0},
        {"none", 0, 0},
        {"", 0, 0},
        {"0x1f", 1, 0x1F},
        {"2000000C", 1, 0x2000000C},
        {"178", 2, 017},
        {"2147483648", 0, DEFAULT},
        {"-2147483649", 0, DEFAULT},
        {"0x100000001", 1, DEFAULT},
    };
    for (const auto& [content, base, expected] : cases) {
        WriteFile(NODE, content);
        // Neither 0 nor the default, so a number that was never written shows up.
        int number = -7;
        EXPECT_EQ(KnodeReader(NODE).ReadStr2T(number, DEFAULT, base), expected == DEFAULT ? -1 : 0) << content;
        EXPECT_EQ(number, expected) << content;
    }
    int number = 0;
    EXPECT_EQ(KnodeReader("/sys/missing").ReadStr2T(number, DEFAULT, 0), -1);
    EXPECT_EQ(number, DEFAULT);
}

TEST_F(KnodeTest, AWriteReplacesTheContentAndAnArrayBringsItsTerminator) {
    WriteFile(NODE, "a long old content");
    const KnodeWriter writer(NODE);
    EXPECT_EQ(writer.Write("first"s), 0);
    EXPECT_EQ(ReadFile(NODE), "first");
    // The literal is an array of four characters, and its zero byte is written as well. The
    // std::string above wrote just its five.
    EXPECT_EQ(writer.Write("6,1"), 0);
    EXPECT_EQ(ReadFile(NODE), "6,1\0"s);
}

TEST_F(KnodeTest, ReportsAShortWrite) {
    WriteFile(NODE, "");
    {
        // Of the five bytes only two fit, which is the length the log reports. The limit holds for
        // the whole process, so the block ends it before the checks.
        const FileSizeLimit limit(2);
        EXPECT_EQ(KnodeWriter(NODE).Write("12345"s), -1);
    }
    EXPECT_THAT(TakeLog(), ElementsAre(::testing::StartsWith("E write file /sys/node len 2 failed, error is ")));
}

TEST_F(KnodeTest, AnIoctlAppendsItsRequestAndArgument) {
    WriteFile(NODE, "");
    for (uint32_t argument : {0x0A0B0C0DU, 1U}) {
        EXPECT_EQ(KnodeIoctl(NODE).Ioctl(0x40044183, &argument), 0);
    }
    // The argument's bytes appear in memory order, lowest first: 0x0A0B0C0D becomes 0d0c0b0a. The
    // second call adds a line and leaves the first in place.
    EXPECT_EQ(ReadFile(NODE), "40044183 0d0c0b0a\n40044183 01000000\n");
}

TEST_F(KnodeTest, NeverCreatesAMissingNode) {
    const KnodeWriter writer("/dev/missing");
    const KnodeIoctl driver("/dev/missing");
    // Takes what opening has logged, so that the last check is about the calls alone.
    TakeLog();
    uint32_t argument = 0;

    EXPECT_FALSE(writer.IsOpen() || driver.IsOpen());
    EXPECT_EQ(writer.Write("1"s), -1);
    EXPECT_LT(driver.Ioctl(0x40044183, &argument), 0);
    EXPECT_FALSE(Exists("/dev/missing"));
    EXPECT_THAT(TakeLog(), IsEmpty());
}

using DirectoryTest = PhoneTest;

TEST_F(DirectoryTest, IsCreatedWithItsParentsUnlessAFileIsInTheWay) {
    EXPECT_FALSE(MiscHelps::IsFileExist("/data/a/b"));
    EXPECT_TRUE(MiscHelps::CreateDir("/data/a/b/"));
    // A directory that already exists counts as success, with or without the slash at the end.
    EXPECT_TRUE(MiscHelps::CreateDir("/data/a/b"));
    EXPECT_TRUE(fs::is_directory(PathOf("/data/a/b")));
    EXPECT_TRUE(MiscHelps::IsFileExist("/data/a/b"));

    WriteFile("/data/file", "");
    // The file stands in the way once as the directory itself and once as its parent.
    EXPECT_FALSE(MiscHelps::CreateDir("/data/file/"));
    EXPECT_FALSE(MiscHelps::CreateDir("/data/file/below"));
}

TEST_F(DirectoryTest, IsDeletedWithoutFollowingAnyLink) {
    WriteFile("/keep/file", "precious");
    WriteFile("/data/dump/deep/file", "");
    // One link lies inside the deleted tree, the other is the argument itself. With a slash at the
    // end, a path normally resolves to the link's target, so that case could empty /keep.
    fs::create_directory_symlink(PathOf("/keep"), PathOf("/data/dump/deep/link"));
    fs::create_directory_symlink(PathOf("/keep"), PathOf("/data/link"));

    EXPECT_TRUE(MiscHelps::DeleteDir("/data/dump/"));
    EXPECT_TRUE(MiscHelps::DeleteDir("/data/link/"));
    EXPECT_FALSE(MiscHelps::DeleteDir(""));
    // On the phone this is the whole temporary root.
    EXPECT_FALSE(MiscHelps::DeleteDir("/"));
    EXPECT_THAT(List("/data"), IsEmpty());
    EXPECT_EQ(ReadFile("/keep/file"), "precious");
}

TEST_F(DirectoryTest, ListsItsSubdirectoriesOldestFirst) {
    auto time = fs::file_time_type::clock::now();
    for (const std::string name : {"pcm_b", "pcm_c", "other", "pcm_a"}) {
        WriteFile("/data/" + name + "/file", "");
        // Set after the file is written, since creating an entry changes the directory's time.
        // Each is an hour younger than the one before, so the order by age, b, c, a, differs from
        // that by name.
        fs::last_write_time(PathOf("/data/" + name), time += std::chrono::hours(1));
    }
    // The name begins with the prefix, but a plain file must not be listed, nor the link to a
    // directory below.
    WriteFile("/data/pcm_file", "");
    fs::create_directory_symlink(PathOf("/data/other"), PathOf("/data/pcm_link"));

    EXPECT_THAT(MiscHelps::GetSubDir("/data/", "pcm"), ElementsAre("/data/pcm_b/", "/data/pcm_c/", "/data/pcm_a/"));
    EXPECT_THAT(MiscHelps::GetSubDir("/missing", ""), IsEmpty());
}

TEST(TimeTest, NamesSortByTimeAndNeverRepeatEvenAcrossThreads) {
    constexpr size_t CALLS = 2000;
    Lines names[2];
    // Each thread fills a list of its own, so no lock is needed, and the join comes before
    // anything is read.
    const auto collect = [](Lines* into) { std::generate_n(std::back_inserter(*into), CALLS, MiscHelps::GetStrTime); };
    std::thread other(collect, &names[0]);
    collect(&names[1]);
    other.join();

    std::set<std::string> different;
    for (const Lines& ofThread : names) {
        EXPECT_TRUE(std::ranges::is_sorted(ofThread));
        different.insert(ofThread.begin(), ofThread.end());
    }
    // A name given twice, in one thread or across both, would leave fewer than 4000.
    EXPECT_EQ(different.size(), 2 * CALLS);
    EXPECT_THAT(names[0][0], ::testing::MatchesRegex("[0-9]{8}-[0-9]{6}\\.[0-9]{6}"));
}

TEST(TimeTest, TheCurrentTimeIsTheWallClockInMicroseconds) {
    // The division gives whole microseconds, cut off like the value under test, so the two
    // readings enclose it.
    const auto now = [] { return std::chrono::system_clock::now().time_since_epoch() / std::chrono::microseconds(1); };
    const int64_t before = now();
    const int64_t current = MiscHelps::GetCurrentTimeUs();
    EXPECT_GE(current, before);
    EXPECT_LE(current, now());
}

using ProductTest = PhoneTest;

TEST_F(ProductTest, KeepsItsCountryUntilAskedToRefreshIt) {
    WriteFile("/etc/properties",
              "const.product.identifier=p1\nvendor.tarv.audio.param.version=7\n"
              "persist.global.country=NO\n");
    TarvConfig& config = *TarvConfig::Instance();
    // Changes the property after the instance was fetched, so the joined text still ends in the
    // old country: "p1" + "7" + "NO".
    MiscHelps::PropertySetValue("persist.global.country", "SE");

    EXPECT_EQ(config.GetProductIdentifier() + config.GetParamVersion() + config.GetCountry(), "p17NO");
    config.RefCountry();
    EXPECT_EQ(config.GetCountry(), "SE");
}

TEST_F(ProductTest, ReadsFactoryRecordsWholeAndFromTheirDirectoryOnly) {
    // Three bytes, where the zero and the line end belong to the record and have to be kept,
    // unlike in a node's text.
    WriteFile("/mnt/oem/CAL", "\xFF\0\n"s);
    // The file really exists one level up, so "../secret" fails because it is refused and not
    // because nothing is there.
    WriteFile("/mnt/secret", "x");
    std::vector<uint8_t> bytes;

    EXPECT_EQ(OemManager::Read("CAL", bytes), 0);
    for (const char* name : {"missing", "../secret", "..", ""}) {
        EXPECT_NE(OemManager::Read(name, bytes), 0) << name;
    }
    // Still the first record: the failed reads left the buffer alone.
    EXPECT_THAT(bytes, ElementsAre(0xFF, 0, '\n'));
}

}  // namespace
}  // namespace tarv::test
