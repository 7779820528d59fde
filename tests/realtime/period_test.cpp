#include <numeric>

#include "portbase/osal.h"
#include "support/allocation_counter.h"
#include "support/phone_test.h"
#include "support/reference_call.h"

namespace tarv::test {
namespace {

using PeriodTest = PhoneTest;

TEST_F(PeriodTest, AllocatesNothingOnceTheChainIsBuilt) {
    constexpr int MORE_THAN_THE_TRACE_KEEPS = 5200;
    osal::SetProperty("vendor.tarv.audio.trace.ticks", "0");  // a busy machine's late period would be logged
    osal::SetProperty("vendor.tarv.audio.dump", "false");
    ReferenceCall::Equip(*this);
    ReferenceCall call(*this, {});
    const auto runPeriods = [&] {
        for (int period = 0; period < MORE_THAN_THE_TRACE_KEEPS; ++period) {
            call.Playback().Period();
            call.Capture().ReversePeriod();
            call.Capture().Period();
        }
    };
    std::iota(call.Playback().audio.begin(), call.Playback().audio.end(), 0);

    EXPECT_EQ(CountAllocations(runPeriods), 0);
    EXPECT_EQ(call.Playback().result, call.Playback().audio);

    // This makes another scene active, and gives a word a text that is too long for a string's own storage.
    SetTarvParameters("SmartPA_calib=start");
    call.Playback().Period();
    call.Capture().Period();
    ASSERT_TRUE(IsSceneActive(ReferenceCall::PLAYBACK_HANDLE, "MmiScene"));
    EXPECT_EQ(CountAllocations(runPeriods), 0);
}

}  // namespace
}  // namespace tarv::test
