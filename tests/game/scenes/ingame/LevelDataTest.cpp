#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/core/Random.h"
#include "game/app/ListExtensions.h"
#include "game/scenes/ingame/InGameCharacters.h"
#include "game/scenes/ingame/InGame_Chara.h"
#include "game/scenes/ingame/InGame_Level.h"
#include "game/services/AppResourceManager.h"
#include "support/GameHarness.h"
#include "support/LogLines.h"

using namespace mirabelto;
using namespace mirabelto::game;

// Each level names its own table, and every character in either table can be shown in the line
// and on the end screen, with both sexes to sort.
TEST(LevelData, EachLevelLoadsItsTableAndEveryCharacterHasItsPictures) {
    test::GameHarness game;
    auto atlas = AppResourceManager::LoadResource<SpriteAtlas>(InGameCharacters::ATLAS);
    ASSERT_TRUE(atlas);
    const std::pair<AppGame::Level, const char*> levels[] = {{AppGame::Level::Easy, "Level_1"},
                                                             {AppGame::Level::Normal, "Level_2"}};
    for (const auto& [level, name] : levels) {
        SCOPED_TRACE(name);
        EXPECT_EQ(InGameCharacters::TableName(level), name);
        auto table = AppResourceManager::LoadAsset<InGame_Chara>(name);
        ASSERT_TRUE(table);
        ASSERT_FALSE(table->param.empty());
        std::set<bool> sexes;
        for (const auto& row : table->param) {
            const std::string id = std::to_string(row.charaid);
            EXPECT_TRUE(atlas->GetSprite("normal_" + id)) << "no atlas sprite for " << id;
            EXPECT_TRUE(AppResourceManager::LoadImg("Character/normal_" + id)) << "no image for " << id;
            EXPECT_EQ(row.voice, row.sex == 1 ? "Voice_Ojisan" : "Voice_Obasan") << id;
            sexes.insert(row.sex == 1);
        }
        EXPECT_EQ(sexes.size(), 2u) << "both men and women";
    }
}

// A malformed row is left out with a line naming it; the good rows keep their order. A document
// without a row list is an empty table.
TEST(LevelData, MalformedRowsAreLeftOutOneLineEach) {
    test::LogLines log;
    const auto data = nlohmann::json::parse(R"({ "param": [
        { "charaid": 3, "sex": 1, "voice": "Voice_Ojisan" },
        { "charaid": "4", "sex": 1, "voice": "Voice_Ojisan" },
        { "charaid": 5, "voice": "Voice_Ojisan" },
        { "charaid": 6, "sex": 2.5, "voice": "Voice_Obasan" },
        { "charaid": 4294967297, "sex": 2, "voice": "Voice_Obasan" },
        [7, 2, "Voice_Obasan"],
        { "charaid": 8, "sex": 7, "voice": "" },
        { "charaid": -2, "sex": 2, "voice": "Voice_Obasan", "extra": true } ] })");
    const InGame_Chara table = InGame_Chara::FromJson(data, "Level_T");
    const std::vector<InGame_Chara::Param> want = {
        {3, 1, "Voice_Ojisan"}, {8, 7, ""}, {-2, 2, "Voice_Obasan"}};
    EXPECT_EQ(table.param, want);
    const auto lines = log.Errors();
    ASSERT_EQ(lines.size(), 5u);
    for (const char* row : {"row 1 ", "row 2 ", "row 3 ", "row 4 ", "row 5 "})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l_) {
            return l_.find(row) != std::string::npos;
        })) << row;

    for (const char* doc : {R"({})", R"({ "param": {} })", R"([1, 2])"})
        EXPECT_TRUE(InGame_Chara::FromJson(nlohmann::json::parse(doc), "Level_T").param.empty()) << doc;

    const InGame_Level levels = InGame_Level::FromJson(
        nlohmann::json::parse(
            R"({ "param": [ { "orderId": 1, "name": "Easy", "voice": "v" }, { "orderId": 2 } ] })"),
        "Levels");
    EXPECT_EQ(levels.param, (std::vector<InGame_Level::Param>{{1, "Easy", "v"}}));
}

namespace {

// The next value of the shared generator, leaving it where it was.
unsigned peekAfter(std::uint64_t seed_, const std::function<void()>& between_) {
    Random::Seed(seed_);
    between_();
    return unsigned(Random::Range(0, 1 << 30));
}

}  // namespace

// One seed, one permutation, whichever form does the shuffling; the copies leave their input as it
// was; fewer than two elements draw nothing; Swap exchanges exactly two places.
TEST(ListExtensions, BothFormsShuffleAlikeAndCopiesLeaveTheirInput) {
    const std::vector<int> start = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::array<int, 10> startArr{};
    std::copy(start.begin(), start.end(), startArr.begin());

    Random::Seed(42);
    std::vector<int> list = start;
    std::vector<int>& same = ListExtensions::Shuffle(list);
    EXPECT_EQ(&same, &list);
    EXPECT_NE(list, start);
    EXPECT_TRUE(std::is_permutation(list.begin(), list.end(), start.begin()));

    Random::Seed(42);
    std::array<int, 10> arr = startArr;
    EXPECT_EQ(&ListExtensions::Shuffle(arr), &arr);
    EXPECT_TRUE(std::equal(arr.begin(), arr.end(), list.begin()));

    Random::Seed(42);
    EXPECT_EQ(ListExtensions::ShuffleCopy(start), list);
    EXPECT_EQ(start, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Random::Seed(42);
    const std::array<int, 10> arrCopy = ListExtensions::ShuffleCopy(startArr);
    EXPECT_EQ(arrCopy, arr);
    EXPECT_EQ(startArr[0], 0);
    EXPECT_EQ(startArr[9], 9);

    const unsigned untouched = peekAfter(7, [] {});
    EXPECT_EQ(peekAfter(7,
                        [] {
                            std::vector<int> empty, one = {5};
                            std::array<int, 0> none{};
                            std::array<int, 1> single{5};
                            ListExtensions::Shuffle(empty);
                            ListExtensions::Shuffle(one);
                            ListExtensions::Shuffle(none);
                            ListExtensions::Shuffle(single);
                            ListExtensions::ShuffleCopy(one);
                            EXPECT_EQ(one, std::vector<int>{5});
                            EXPECT_EQ(single[0], 5);
                        }),
              untouched);

    std::vector<std::string> words = {"a", "b", "c"};
    EXPECT_EQ(&ListExtensions::Swap(words, 0, 2), &words);
    EXPECT_EQ(words, (std::vector<std::string>{"c", "b", "a"}));
    std::array<int, 3> three = {1, 2, 3};
    ListExtensions::Swap(three, 1, 1);
    ListExtensions::Swap(three, 0, 1);
    EXPECT_EQ(three, (std::array<int, 3>{2, 1, 3}));
}

// Draws come from [0, n): every element may stay where it is and every permutation comes up about
// equally often. A rule of [0, n - 1) would only ever make cycles (two of the six orders of three),
// and a wider one would reach past the end.
TEST(ListExtensions, EveryPermutationComesUpAboutEquallyOften) {
    Random::Seed(2026);
    constexpr int Trials = 6000;
    std::map<std::vector<int>, int> listCounts;
    std::map<std::array<int, 3>, int> arrCounts;
    for (int i = 0; i < Trials; ++i) {
        std::vector<int> list = {0, 1, 2};
        ++listCounts[ListExtensions::Shuffle(list)];
        std::array<int, 3> arr = {0, 1, 2};
        ++arrCounts[ListExtensions::Shuffle(arr)];
    }
    ASSERT_EQ(listCounts.size(), 6u);
    ASSERT_EQ(arrCounts.size(), 6u);
    // Each order is expected 1000 times; 850 and 1150 lie more than four standard deviations out.
    for (const auto& [order, n] : listCounts) EXPECT_TRUE(n > 850 && n < 1150) << n;
    for (const auto& [order, n] : arrCounts) EXPECT_TRUE(n > 850 && n < 1150) << n;
}
