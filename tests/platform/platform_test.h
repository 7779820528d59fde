#pragma once

#include "platform/tarv_platform.h"
#include "support/phone_test.h"
#include "utils/log.h"
#include "utils/misc_helps.h"

namespace tarv::test {

// The platform on a HAL, with nothing else of the library initialised.
class PlatformTest : public PhoneTest {
protected:
    PlatformTest() {
        platform.Init(&hal.info);
        TakeLog();
    }

    static void LogDetails() {
        MiscHelps::PropertySetValue(TarvLog::DEBUG_PROPERTY, "true");
        TarvLog::RefDebug();
    }

    void Set(const std::string& kv) { platform.SetParameters(StrParams(kv)); }

    FakeHal hal;
    TarvPlatform& platform = *TarvPlatform::Instance();
};

}  // namespace tarv::test
