#include <sstream>

#include "UiTestSupport.h"
#include "engine/core/Trace.h"
#include "engine/ui/Text.h"

using namespace mirabelto;
using namespace mirabelto::test;

namespace {
struct TextTest : UiTest {
    std::ostringstream lines;
    TextTest() { Trace::OpenStream(&lines); }
    ~TextTest() override { Trace::OpenStream(nullptr); }
    std::vector<nlohmann::json> Events() {
        std::vector<nlohmann::json> out;
        std::istringstream in(lines.str());
        for (std::string l; std::getline(in, l);)
            if (auto j = nlohmann::json::parse(l); j["ev"] == "text") out.push_back(j);
        return out;
    }
};
}  // namespace

// Each change of a label's text is one `text` trace line with the object's name; setting the same
// text again, or reading it from the template, writes nothing.
TEST_F(TextTest, ChangeEmitsOneTraceLineAndTheSameTextNone) {
    GameObject* c = BuildCanvas("C", 0, R"({ "name": "Score", "rect": {},
        "components": [ { "type": "Text", "text": "0", "alignment": "UpperRight" } ] })");
    Text* t = c->child(0)->GetComponent<Text>();
    EXPECT_EQ(t->alignment(), TextAnchor::UpperRight);
    EXPECT_TRUE(Events().empty());
    t->SetText("0");
    EXPECT_TRUE(Events().empty());
    t->SetText("120");
    t->SetText("120");
    t->SetText("スコア\n120");
    const auto ev = Events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0]["object"], "Score");
    EXPECT_EQ(ev[0]["text"], "120");
    EXPECT_EQ(ev[1]["text"], "スコア\n120");
    EXPECT_EQ(t->text(), "スコア\n120");
}
