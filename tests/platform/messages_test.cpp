// Every line a program writes on standard error starts with its own name, whichever layer
// has something to say.
#include "platform/kernel/messages.h"

#include <gtest/gtest.h>

namespace {

std::string Said(void (*say)()) {
    testing::internal::CaptureStderr();
    say();
    return testing::internal::GetCapturedStderr();
}

TEST(Messages, AWarningIsOneLineThatStartsWithTheProgramsName) {
    // Until a program names itself, the name it was started by.
    EXPECT_EQ(Said([] { tolvex::Warn("cannot open %s: %d", "x.tsc", 2); }),
              "test-platform: cannot open x.tsc: 2\n");
    tolvex::SetProgramName("tolvex-ini");
    EXPECT_EQ(tolvex::ProgramName(), "tolvex-ini");
    EXPECT_EQ(Said([] { tolvex::Warn("%s", "a % sign is text"); }),
              "tolvex-ini: a % sign is text\n");
    EXPECT_EQ(Said([] { tolvex::Warn("%s", ""); }), "tolvex-ini: \n");
    const std::string longText(5000, 'w');
    EXPECT_EQ(Said([] { tolvex::Warn("%s", std::string(5000, 'w').c_str()); }),
              "tolvex-ini: " + longText + "\n");
    tolvex::SetProgramName("test-platform");
}

} // namespace
