// The parts of tarv-host that read the library's log.
#include <thread>

#include "host/account.h"
#include "support/phone_test.h"

namespace tarv::example {
namespace {

using AccountTest = test::PhoneTest;

constexpr unsigned ANY_DOMAIN = 0;  // the log book does not look at it

void Log(LogLevel level, const char* format) {
    HiLogPrintDictNew(LOG_CORE, level, ANY_DOMAIN, "TarvAudio", format);
}

TEST_F(AccountTest, ARefusalIsExplainedByTheErrorsOfItsOwnThreadWhateverOthersLogAfterThem) {
    LogBook log(PathOf("library.log"));
    Account account(log, PathOf("/"));
    Log(LOG_INFO, "Init:1: in");
    Log(LOG_ERROR, "ParseFactor:2: invalid factor key sorce");
    Log(LOG_ERROR, "ParseExpression:3: in expression \"e\" of group g");
    Log(LOG_ERROR, "InitExpressions:4: parse expression fail");
    std::thread([] { Log(LOG_INFO, "StandbythreadLoop:5: In"); }).join();

    EXPECT_EQ(account.LastFailure(), "invalid factor key sorce in expression \"e\" of group g");
}

}  // namespace
}  // namespace tarv::example
