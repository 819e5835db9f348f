/*
 * Pins the JSON text in which lists and dictionaries are stored, and what reading such text gives
 * back. A list is an object with "m_list"; a dictionary has "m_keys" and "m_values", paired by
 * position. TryFromJson tells unreadable text apart by returning no value, while FromJson turns it
 * into an empty container, so the failure tests call both.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/services/JsonHelper.h"

using mirabelto::game::JsonHelper;

TEST(JsonHelper, ListsAreOneCompactObjectAndReadBack) {
    EXPECT_EQ(JsonHelper::ToJson(std::vector<int>{2, 3, 4}), R"({"m_list":[2,3,4]})");
    EXPECT_EQ(JsonHelper::ToJson(std::vector<int>{}), R"({"m_list":[]})");
    EXPECT_EQ(JsonHelper::ToJson(std::vector<int>{-7, 2147483647}), R"({"m_list":[-7,2147483647]})");
    EXPECT_EQ(JsonHelper::FromJson<int>(R"({"m_list":[2,3,4]})"), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(JsonHelper::FromJson<int>(R"( { "m_list" : [ 2 , 3 ] } )"), (std::vector<int>{2, 3}));
    // Other fields are not ours to judge.
    EXPECT_EQ(JsonHelper::FromJson<int>(R"({"x":1,"m_list":[9]})"), (std::vector<int>{9}));

    const std::vector<std::string> texts = {"plain", "quote \" and \\ back", "üñí", ""};
    const std::string textJson = JsonHelper::ToJson(texts);
    EXPECT_EQ(textJson, R"({"m_list":["plain","quote \" and \\ back","üñí",""]})");
    EXPECT_EQ(JsonHelper::FromJson<std::string>(textJson), texts);
    // Bad UTF-8 must not make a text that cannot be read back.
    EXPECT_EQ(JsonHelper::FromJson<std::string>(JsonHelper::ToJson(std::vector<std::string>{"a\xff"})),
              (std::vector<std::string>{"a\xEF\xBF\xBD"}));

    EXPECT_EQ(JsonHelper::ToJson(std::vector<bool>{true, false}), R"({"m_list":[true,false]})");
    EXPECT_EQ(JsonHelper::FromJson<bool>(R"({"m_list":[true,false]})"), (std::vector<bool>{true, false}));
}

TEST(JsonHelper, FloatsAreShortAndComeBackBitForBit) {
    const std::vector<float> values = {0.5f, 0.1f, -0.0f, 1e-30f, 3.4028235e38f, 123456.789f};
    const std::string text = JsonHelper::ToJson(values);
    // The shortest digits that still give the same float: 0.1f is written as 0.1, not as the
    // longer decimal of the nearest double, and 123456.789f needs no more than 123456.79.
    EXPECT_EQ(text, R"({"m_list":[0.5,0.1,-0.0,1e-30,3.4028235e+38,123456.79]})");
    const auto back = JsonHelper::FromJson<float>(text);
    ASSERT_EQ(back.size(), values.size()) << text;
    // Compares bits, because -0.0f == 0.0f is true and a lost sign would pass an ordinary
    // comparison.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back[i]), std::bit_cast<std::uint32_t>(values[i])) << i;
    // An integer in the text is a fine float.
    EXPECT_EQ(JsonHelper::FromJson<float>(R"({"m_list":[2]})"), (std::vector<float>{2.0f}));
}

TEST(JsonHelper, DictionariesWriteKeysThenValuesInEnumerationOrder) {
    // Given as b, a, c, but std::map enumerates in key order, so the text has a, b, c and the
    // values move with their keys to 1, 2, 3.
    const std::map<std::string, int> dic = {{"b", 2}, {"a", 1}, {"c", 3}};
    const std::string text = JsonHelper::ToJson(dic);
    EXPECT_EQ(text, R"({"m_keys":["a","b","c"],"m_values":[1,2,3]})");
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_EQ((JsonHelper::FromJson<std::string, int>(text)), dic);
    EXPECT_EQ((JsonHelper::ToJson(std::map<int, float>{})), R"({"m_keys":[],"m_values":[]})");
}

TEST(JsonHelper, DictionariesKeepOnlyCompletePairs) {
    using Dic = std::map<std::string, int>;
    // Pairs are made up to the shorter of the two lists: three keys and two values give two pairs.
    // A repeated key still uses up its value, so in a, a, b with 1, 2, 3 the b gets 3, not 2.
    const std::pair<const char*, Dic> cases[] = {
        {R"({"m_keys":["a","b","c"],"m_values":[1,2]})", {{"a", 1}, {"b", 2}}},
        {R"({"m_keys":["a"],"m_values":[1,2,3]})", {{"a", 1}}},
        {R"({"m_keys":[],"m_values":[1]})", {}},
        // A repeated key keeps the value it was first given.
        {R"({"m_keys":["a","a","b"],"m_values":[1,2,3]})", {{"a", 1}, {"b", 3}}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ((JsonHelper::FromJson<std::string, int>(text)), expected);
    }
}

TEST(JsonHelper, UnreadableTextIsReportedNotGuessed) {
    // One bad element rejects the whole list: [1,"a"] does not give {1}. Numbers are not bent to
    // fit either: 1.5 is not cut to 1, and 3000000000, above the int maximum of 2147483647, is not
    // wrapped.
    const char* lists[] = {
        "garbage",
        "",
        "[1,2]",
        "{}",
        R"({"m_list":"x"})",
        R"({"m_list":[1,"a"]})",
        R"({"m_list":[1,null]})",
        R"({"m_list":[1.5]})",
        R"({"m_list":[3000000000]})",
        R"({"m_list":[-3000000000]})",
        R"({"m_list":[1,2)",
        "{\"m_list\":[1]}\xff",
    };
    for (const char* text : lists) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(JsonHelper::TryFromJson<int>(text).has_value());
        EXPECT_TRUE(JsonHelper::FromJson<int>(text).empty());
    }
    // 1e39 is a number, but no float can hold it.
    EXPECT_FALSE(JsonHelper::TryFromJson<float>(R"({"m_list":[1e39]})").has_value());
    // A list that is absent or of the wrong type makes the text unreadable, unlike lists of
    // unequal length, which still give their complete pairs.
    const char* dictionaries[] = {
        R"({"m_keys":["a"]})",
        R"({"m_keys":["a"],"m_values":"x"})",
        R"({"m_keys":[1],"m_values":[1]})",
        R"({"m_list":[1]})",
    };
    for (const char* text : dictionaries) {
        SCOPED_TRACE(text);
        EXPECT_FALSE((JsonHelper::TryFromJson<std::string, int>(text).has_value()));
        EXPECT_TRUE((JsonHelper::FromJson<std::string, int>(text).empty()));
    }
}
