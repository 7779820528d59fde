#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "support/fake_hal.h"
#include "support/temp_phone.h"
#include "tarv/tarv_audio.h"

namespace tarv::test {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A test on a temporary phone. A failure shows the log that the test had not taken.
class PhoneTest : public ::testing::Test, protected TempPhone {
protected:
    ~PhoneTest() override {
        if (HasFailure()) {
            for (const std::string& line : TakeLog()) {
                std::cout << line << '\n';
            }
        }
    }
};

// A test of the library against a HAL, as a host drives it.
class LibraryTest : public PhoneTest {
protected:
    void TearDown() override { DeInitTarvAudio(); }

    // Initialises with these sections, and forgets what the DSP and the fakes saw of that.
    void Boot(const std::string& sections = "", const std::string& expressions = "") {
        WriteConfig(sections + "<expressions>" + expressions + "</expressions>");
        ASSERT_EQ(InitTarvAudio(&hal.info), 0);
        TakeDsp();
        TakeNotes();
    }

    static void Set(const std::string& kv) { SetTarvParameters(kv.c_str()); }

    // Empty for no answer.
    static std::string Ask(const std::string& keys) {
        const std::unique_ptr<char, decltype(&std::free)> answer(GetTarvExtraParameters(keys.c_str()), std::free);
        return answer != nullptr ? answer.get() : "";
    }

    // Dispatches operations that take no data, in order.
    static void Out(int handle, std::initializer_list<int> ops) {
        for (const int op : ops) {
            RefOutStream(handle, op, nullptr, 0);
        }
    }

    static void In(int handle, std::initializer_list<int> ops) {
        for (const int op : ops) {
            RefInStream(handle, op, nullptr, 0);
        }
    }

    static void Voice(int op, uint32_t session = 1) { RefTarvVoice(op, &session, sizeof session); }

    // For the HAL's record and the library alike.
    void SetMode(audio_mode_t mode) {
        hal.adev.mode = mode;
        SetTarvMode(mode);
    }

    FakeHal hal;
};

}  // namespace tarv::test
