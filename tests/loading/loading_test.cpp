// This program is not linked against the library, so it meets it as a host does that opens it by path.
#include <dlfcn.h>

#include <sstream>

#include "support/phone_test.h"

namespace tarv::test {
namespace {

// The same string serves to open the library and to compare with the path dladdr reports, so both
// have the same spelling.
constexpr const char* LIBRARY = TARV_BINARY_DIR "/lib/libTarvAudio.so";

// Names are separated by white space of any kind, as the test reads them with a string stream.
constexpr const char* ENTRY_POINTS = R"(
    InitTarvAudio DeInitTarvAudio GetTarvOutDevice GetTarvOutDeviceByGroup GetTarvInDevice GetTarvInDeviceByGroup
    GetTarvChannelMask GetExprGroupName IsSceneActive GetTarvExtraParameters SetTarvParameters SetTarvMode RefInStream
    RefOutStream RefTarvVoice ReadInStreamData MockOutStreamWrite GetInStreamPropValue InvokeAlgoFun GetDtsIntValue
    GetDtsBoolValue GetCurrentTimeMs GetModuleStreamIn GetModuleStreamOut)";

constexpr const char* KIT_CALLBACKS = R"(
    GetProductName GetMMIOutput GetAudioMode GetInputSource SetI2SClk CodecDspSendSyncCmd SocDspSendSyncCmd
    EnableSmartpaAlgo CopySmartpaParamToAdsp)";

constexpr const char* BOUNDED_FUNCTIONS = R"(
    memcpy_s memmove_s wmemcpy_s wmemmove_s memset_s memcpy_sOptAsm memcpy_sOptTc memset_sOptAsm memset_sOptTc strcpy_s
    strncpy_s wcscpy_s wcsncpy_s strcat_s strncat_s wcscat_s wcsncat_s strcpy_error strncpy_error strtok_s wcstok_s
    sprintf_s vsprintf_s swprintf_s vswprintf_s snprintf_s vsnprintf_s snprintf_truncated_s vsnprintf_truncated_s
    sscanf_s vsscanf_s swscanf_s vswscanf_s fscanf_s vfscanf_s fwscanf_s vfwscanf_s scanf_s vscanf_s wscanf_s vwscanf_s
    gets_s GetQzSentraVersion)";

// A sample, most of which nothing here calls.
constexpr const char* EXPAT_FUNCTIONS = R"(
    XML_ParserCreate XML_ParserCreateNS XML_ParserFree XML_Parse XML_ParseBuffer XML_GetBuffer XML_SetElementHandler
    XML_SetCharacterDataHandler XML_ErrorString XML_ExpatVersion)";

class LoadingTest : public PhoneTest {
protected:
    void SetUp() override {
        library = dlopen(LIBRARY, RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
    }

    // Called with decltype of a declared function, which needs the declaration but no linking. The
    // caller gets null if the name is not exported.
    template <typename Function>
    Function* Find(const char* name) const {
        return reinterpret_cast<Function*>(dlsym(library, name));
    }

    void* library = nullptr;
};

TEST_F(LoadingTest, TheLibraryItselfExportsItsCInterfaceAndExpat) {
    for (const char* group : {ENTRY_POINTS, KIT_CALLBACKS, BOUNDED_FUNCTIONS, EXPAT_FUNCTIONS}) {
        std::istringstream names(group);
        for (std::string name; names >> name;) {
            Dl_info owner{};
            // dlsym on a handle also searches the library's dependencies, so finding a name is not
            // enough; dladdr tells which library holds it. For a missing name the owner stays
            // zeroed, and the comparison with a null path fails and prints the name.
            dladdr(dlsym(library, name.c_str()), &owner);
            EXPECT_STREQ(owner.dli_fname, LIBRARY) << name;
        }
    }
}

// The setting starts a copy of the DSP's log, and nothing here waits for it. The copy must be
// whole once dlclose returns, and the library really gone.
TEST_F(LoadingTest, ClosingWaitsForADspLogCopyAndReallyUnloads) {
    FakeHal hal;
    WriteConfig("<expressions/>");
    // The source has to exist before the setting asks for the copy.
    WriteFile("/data/mirt_logs/running_trace/hifi_log/hifi.log", "log");
    ASSERT_EQ(Find<decltype(InitTarvAudio)>("InitTarvAudio")(&hal.info), 0);
    Find<decltype(SetTarvParameters)>("SetTarvParameters")("dsp_dump_log=on");
    Find<decltype(DeInitTarvAudio)>("DeInitTarvAudio")();

    EXPECT_EQ(dlclose(library), 0);
    // Null means that no thread or registration has kept the library in memory.
    EXPECT_EQ(dlopen(LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
    const std::string copies = "/data/vendor/log/audio_logs/audio_hook/hifi_log/";
    // Exactly one copy is expected; its name is not fixed, so it is taken from the listing.
    ASSERT_EQ(List(copies).size(), 1U);
    EXPECT_EQ(ReadFile(copies + List(copies)[0]), "log");
}

}  // namespace
}  // namespace tarv::test
