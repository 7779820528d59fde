/*
 * Writes a configuration that declares parameters, then reads them through AlgoGetParameters,
 * which fills a plain buffer, and through the AlgoParameters object. The object reads the
 * declarations when it is constructed, so each test writes the configuration before the first use.
 * SetParameters changes values later, but only those of declared keys.
 */
#include "algo/algo_parameters.h"

#include "algo/chain_test.h"
#include "support/allocation_counter.h"

namespace tarv::test {
namespace {

class AlgoParametersTest : public ChainTest {
protected:
    void Declare(const std::string& items) const {
        WriteConfig("<Parameters><AlgoSetParameters>" + items + "</AlgoSetParameters></Parameters>");
    }

    static std::optional<std::string> Ask(const char* key) {
        // Room for 15 characters and the terminator. The buffer is read only after a result of 0.
        char value[16];
        return AlgoGetParameters(key, value, sizeof value) == 0 ? std::optional<std::string>(value) : std::nullopt;
    }
};

TEST_F(AlgoParametersTest, OnlyDeclaredKeysHaveAValueAndAnEmptyOneIsNone) {
    // The later default of k wins, the item without a key is dropped, and late is declared without
    // a value.
    Declare(
        "<Item Key='k' DefValue='0'/><Item DefValue='x'/><Item Key='k' DefValue='1'/><Item Key='late'/>"
        "<Item Key='kept' DefValue='same'/>");
    EXPECT_EQ(Ask("k"), "1");
    EXPECT_EQ(Ask("late"), std::nullopt);
    EXPECT_THAT(TakeLog(), ElementsAre("E get key fail"));

    AlgoParameters::Instance()->SetParameters(StrParams("late=2;x=5;k="));
    EXPECT_THAT(TakeLog(), ElementsAre("I refresh: k=", "I refresh: late=2"));
    EXPECT_EQ(Ask("late"), "2");
    EXPECT_EQ(Ask("kept"), "same");
    EXPECT_EQ(Ask("k"), std::nullopt);
    EXPECT_EQ(Ask("x"), std::nullopt);

    std::string value = "before";
    // An undeclared key leaves the string alone, while a declared one with an empty value
    // overwrites it and still answers -1.
    EXPECT_EQ(AlgoParameters::Instance()->GetParameters("x", value), -1);
    EXPECT_EQ(value, "before");
    EXPECT_EQ(AlgoParameters::Instance()->GetParameters("k", value), -1);
    EXPECT_EQ(value, "");
    EXPECT_EQ(AlgoParameters::Instance()->GetParameters("kept", value), 0);
    EXPECT_EQ(value, "same");
}

TEST_F(AlgoParametersTest, AModuleGetsATerminatedValueOrNothing) {
    Declare("<Item Key='k' DefValue='abc'/>");
    // Sizes 1 and 1025 are refused with the buffer untouched. At 3, abc has no room for its
    // terminator, so the bytes are zeroed; at 1024, everything after abc is zeroed.
    const struct {
        int size;
        int result;
        std::string written;
    } cases[] = {
        {1, -1, ""},
        {1025, -1, ""},
        {3, -1, std::string(3, '\0')},
        {4, 0, std::string("abc") + '\0'},
        {1024, 0, "abc" + std::string(1021, '\0')},
    };
    for (const auto& row : cases) {
        // The first filler left in the buffer shows where writing stopped.
        std::string buffer(1025, '#');
        EXPECT_EQ(AlgoGetParameters("k", buffer.data(), row.size), row.result) << row.size;
        EXPECT_EQ(buffer.substr(0, buffer.find('#')), row.written) << row.size;
    }
    EXPECT_EQ(Ask(nullptr), std::nullopt);
    EXPECT_EQ(AlgoGetParameters("k", nullptr, 4), -1);
    EXPECT_THAT(TakeLog(), ElementsAre("E memcpy_s fail"));
}

TEST_F(AlgoParametersTest, AModuleMayAskForALongValueWithoutAllocating) {
    // Too long for a std::string to hold without the heap, so a temporary copy of the key would be
    // counted.
    const std::string text(100, 'v');
    Declare("<Item Key='" + text + "' DefValue='" + text + "'/>");
    // Loads the declarations now, or their allocations would be counted below.
    AlgoParameters::Instance();
    char value[128] = {};

    EXPECT_EQ(CountAllocations([&] { AlgoGetParameters(text.c_str(), value, sizeof value); }), 0);
    EXPECT_EQ(value, text);
}

TEST_F(AlgoParametersTest, AMissingSectionIsReportedOnce) {
    WriteConfig("");
    const AlgoParameters withoutParameters;
    EXPECT_THAT(TakeLog(), ElementsAre("E no parameters node in xml"));

    WriteConfig("<Parameters/>");
    AlgoParameters::Instance()->SetParameters(StrParams("k=1"));
    // This lookup fails without adding a line of its own to the log.
    EXPECT_EQ(Ask("k"), std::nullopt);
    EXPECT_THAT(TakeLog(), ElementsAre("E no algo parameters node in xml"));
}

}  // namespace
}  // namespace tarv::test
