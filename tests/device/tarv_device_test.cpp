#include "device/tarv_device.h"

#include "support/phone_test.h"

namespace tarv::test {
namespace {

// Its calls go to the journal. It answers a query for its own name.
class Probe : public TarvDevice {
public:
    explicit Probe(std::string name) : name(std::move(name)) {}
    ~Probe() override { Note("destroy", name); }

    int Init() override { return Called("init " + name); }
    std::string GetParameters(const StrParams& params) override { return params.Has(name) ? name : ""; }
    void SetParameters(const StrParams& params) override { Note("set", name, params.ToStr()); }
    void UpdatePowerStatus(std::string_view key, int value) override { Note("status", name, key, value); }
    void UpdatePowerStatus(std::string_view key, const UpdateContent& vote) override {
        Note("vote", name, key, vote.source);
    }
    Value GetPowerStatus() override { return Value(name); }
    void BatteryReport() override { Note("battery", name); }

private:
    const std::string name;
};

class TarvDeviceTest : public LibraryTest {
protected:
    TarvDeviceTest() {
        for (const std::string name : {"Z", "A"}) {
            TarvDevice::RegisterClassFunc(name, [name] { return std::make_unique<Probe>(name); });
        }
    }

    static Lines Address(const char* name) {
        TarvDevice::UpdateDeviceStatus(name, "key", 7);
        TarvDevice::UpdateDeviceStatus(name, "key", {"source", 1, 2});
        TarvDevice::DeviceBatteryReport(name);
        return TakeNotes();
    }
};

TEST_F(TarvDeviceTest, MakesEveryClassInNameOrderAndKeepsThoseThatInitialise) {
    InstallPlugin("fake_ampkit");
    TarvDevice::RegisterClassFunc("Null", [] { return nullptr; });
    const TarvDeviceRegister ignored("Empty", nullptr);
    SetResult("init A", -1);

    EXPECT_EQ(TarvDevice::InitAllDevices(), 0);
    EXPECT_THAT(TakeNotes(), ElementsAre("init A", "destroy A", "kit.open", "init Z"));
    const std::string prefix = "I init tarv device ";
    Lines kept;
    for (const std::string& line : TakeLog()) {
        if (line.starts_with(prefix)) {
            kept.push_back(line.substr(prefix.size()));
        }
    }
    // A product may add devices of its own.
    EXPECT_THAT(kept, ::testing::IsSupersetOf({"ChargerDevice", "MicDevice", "SensorDevice", "SmartpaDevice",
                                               "TddDevice", "ThirdModem", "UsbDevice", "Z"}));
    EXPECT_THAT(kept, ::testing::Each(::testing::Not(::testing::AnyOf("A", "Null", "Empty"))));
    EXPECT_TRUE(std::ranges::is_sorted(kept));
    EXPECT_THAT(Address("A"), IsEmpty());
}

TEST_F(TarvDeviceTest, AStatusReachesOnlyTheDeviceOfThatExactName) {
    Boot();
    EXPECT_THAT(Address("Z"), ElementsAre("status Z key 7", "vote Z key source", "battery Z"));
    EXPECT_EQ(TarvDevice::GetDeviceStatus("Z").String(), "Z");
    EXPECT_THAT(Address("z"), IsEmpty());
    EXPECT_EQ(TarvDevice::GetDeviceStatus("z"), Value(false));
}

TEST_F(TarvDeviceTest, SettingsGoToAllAndAQueryToTheFirstThatAnswers) {
    Boot();
    Set("k=v");
    EXPECT_THAT(TakeNotes(), ElementsAre("set A k=v", "set Z k=v"));
    EXPECT_EQ(Ask("Z;A"), "A");
    EXPECT_EQ(Ask("Z"), "Z");
}

TEST_F(TarvDeviceTest, ShutdownTellsEveryDeviceBeforeItDestroysAny) {
    Boot();
    DeInitTarvAudio();
    EXPECT_THAT(TakeNotes(),
                ElementsAre("status A none 0", "status Z none 0", HasSubstr("destroy"), HasSubstr("destroy")));
    EXPECT_THAT(Address("A"), IsEmpty());
}

TEST_F(TarvDeviceTest, ADevicesConfigurationIsTheFirstElementOfItsName) {
    WriteConfig("");
    EXPECT_FALSE(TarvDevice::GetConfigParser("A").IsValid());
    EXPECT_THAT(TakeLog(), ElementsAre("I not need devices node"));

    WriteConfig("<Devices><Device/><Device name='A' n='1'/><Device name='A' n='2'/></Devices>");
    int n = 0;
    TarvDevice::GetConfigParser("A").GetPropValue("n", n);
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(TarvDevice::GetConfigParser("Z").IsValid());
    EXPECT_THAT(TakeLog(),
                ElementsAre("E get device name fail", "E get device name fail", "E device name = Z not have config"));
}

}  // namespace
}  // namespace tarv::test
