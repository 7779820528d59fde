/*
 * Checks how Environment loads system parameters from the XML configuration and from system
 * properties. InitWith writes a configuration and runs Init on the shared instance; the tests then
 * compare the stored pairs, the properties and the log. Since Init adds to what is already stored,
 * the number and order of InitWith calls within a test matter.
 */
#include "config/environment.h"

#include "support/phone_test.h"
#include "utils/log.h"
#include "utils/misc_helps.h"

namespace tarv::test {
namespace {

using ::testing::Pair;

class EnvironmentTest : public PhoneTest {
protected:
    // The items are pasted in unescaped, which lets a test close the section and open another one.
    void InitWith(const std::string& items) {
        WriteConfig("<Parameters><SystemParameters>" + items + "</SystemParameters></Parameters>");
        environment.Init();
    }

    static std::string Property(const char* key) {
        std::string value;
        // The fallback differs from the defaults that Init sets, so a property that Init failed to
        // set cannot pass for one with its default.
        MiscHelps::PropertyGetValue(key, value, "unreadable");
        return value;
    }

    Environment& environment = *Environment::Instance();
};

TEST_F(EnvironmentTest, StoresTheCompleteItemsOfTheFirstSection) {
    // For the repeated key "on" the later value wins. An item lacking its key or its value is
    // skipped with an error line, and the second section is ignored.
    InitWith(R"(<item Key="on" Value="false"/> <item Value="lost"/> <item Key="lost"/> <item Key="on" Value="true"/>
                <item Key="loud" Value="TRUE"/>
                </SystemParameters><SystemParameters><item Key="second" Value="true"/>)");

    EXPECT_THAT(environment.GetSysParas(),
                ElementsAre(Pair("is_commercial_version", "false"), Pair("loud", "TRUE"), Pair("on", "true")));
    EXPECT_TRUE(environment.GetBoolPara("on"));
    // "TRUE" is stored as it stands but does not count as true.
    EXPECT_FALSE(environment.GetBoolPara("loud") || environment.GetBoolPara("lost"));
    EXPECT_EQ(environment.GetStrPara("lost"), "");
    EXPECT_THAT(TakeLog(), ElementsAre("E get key fail", "E get value node fail", "I init: usertype=0"));
}

TEST_F(EnvironmentTest, ASecondInitialisationAddsAndOverwrites) {
    InitWith(R"(<item Key="a" Value="1"/><item Key="b" Value="1"/>)");
    // With debugging on, Init also logs the items it loads, hence the extra line "b=2" for the
    // second call but none for the first.
    MiscHelps::PropertySetValue("vendor.tarv.audio.debug", "true");
    TarvLog::RefDebug();
    InitWith(R"(<item Key="b" Value="2"/>)");

    EXPECT_EQ(environment.GetStrPara("a") + environment.GetStrPara("b"), "12");
    EXPECT_THAT(TakeLog(), ElementsAre("I init: usertype=0", "I init: b=2", "I init: usertype=0"));
}

TEST_F(EnvironmentTest, OnlyThePropertyDecidesWhetherTheVersionIsCommercial) {
    for (const auto& [type, commercial] : {std::pair{"commercial", true}, {"Commercial", false}}) {
        MiscHelps::PropertySetValue("const.logsystem.versiontype", type);
        // The configuration claims the opposite of the property, so the test fails if the item
        // wins. The comparison respects case: "Commercial" is not commercial.
        InitWith(R"(<item Key="is_commercial_version" Value=")" + std::string(commercial ? "false" : "true") + "\"/>");
        EXPECT_EQ(environment.GetBoolPara("is_commercial_version"), commercial) << type;
    }
}

TEST_F(EnvironmentTest, GivesOnlyUnreadableDebugPropertiesTheirDefaults) {
    InitWith("");
    EXPECT_EQ(Property("vendor.tarv.audio.dump"), "null");
    EXPECT_EQ(Property("vendor.tarv.audio.debug"), "false");

    MiscHelps::PropertySetValue("vendor.tarv.audio.dump", "true");
    MiscHelps::PropertySetValue("vendor.tarv.audio.debug", "");
    InitWith("");
    EXPECT_EQ(Property("vendor.tarv.audio.dump"), "true");
    EXPECT_EQ(Property("vendor.tarv.audio.debug"), "");
}

TEST_F(EnvironmentTest, GoesOnWithoutItsSection) {
    environment.Init();
    EXPECT_THAT(TakeLog(), Contains("E no parameters node in xml"));

    // The section stands beside Parameters instead of inside it, so it is not found. Init still
    // goes on to store is_commercial_version.
    WriteConfig(R"(<Parameters/><SystemParameters><item Key="astray" Value="1"/></SystemParameters>)");
    environment.Init();
    EXPECT_THAT(TakeLog(), ElementsAre("E no sys parameters node in xml", "I init: usertype=0"));
    EXPECT_THAT(environment.GetSysParas(), ElementsAre(Pair("is_commercial_version", "false")));
}

}  // namespace
}  // namespace tarv::test
