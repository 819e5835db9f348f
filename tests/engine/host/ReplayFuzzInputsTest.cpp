// The replay fuzzer's seeds and the crashes it found: each is a replay whose events write back and
// read back as themselves, or a refusal naming its line.
#include <gtest/gtest.h>

#include "engine/host/Replay.h"
#include "support/FuzzInputs.h"

namespace mirabelto {
namespace {

TEST(ReplayFuzzInputs, EveryInputParsesAndWritesBackOrNamesItsLine) {
    const auto inputs = test::FuzzInputs("replay");
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        std::string error;
        const auto replay = Replay::Parse(test::ReadBytes(input), &error);
        if (!replay) {
            EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
            continue;
        }
        std::string written;
        for (const ReplayEvent& e : replay->events) written += Replay::Line(e) + "\n";
        const auto again = Replay::Parse(written, &error);
        ASSERT_TRUE(again) << error;
        ASSERT_EQ(again->events.size(), replay->events.size());
        for (std::size_t i = 0; i < again->events.size(); ++i) {
            EXPECT_EQ(again->events[i].kind, replay->events[i].kind);
            EXPECT_EQ(again->events[i].t, replay->events[i].t);
            EXPECT_EQ(again->events[i].name, replay->events[i].name);
        }
    }
}

}  // namespace
}  // namespace mirabelto
