#include "engine/text/Localization.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "mirabelto/BuildTree.h"

namespace mirabelto {
namespace {

Catalogue shipped(const std::string& code_) {
    std::string error;
    auto c = Catalogue::Load(std::string(build::GeneratedContentDir) + "/Locale/" + code_ + ".mo", &error);
    EXPECT_TRUE(c) << error;
    return c ? *c : Catalogue{};
}

// A catalogue as msgfmt lays one out (little-endian, no hash table): the header entry, then the
// entries sorted by id.
std::string moBytes(std::map<std::string, std::string> entries_) {
    entries_[""] = "Language: xx\n";
    const std::uint32_t n = std::uint32_t(entries_.size());
    std::string out, strings;
    auto u32 = [&out](std::uint32_t v_) {
        for (int i = 0; i < 4; ++i) out.push_back(char((v_ >> (8 * i)) & 0xFF));
    };
    const std::uint32_t tables = 28, stringsAt = tables + 16 * n;
    u32(0x950412de);
    u32(0);
    u32(n);
    u32(tables);
    u32(tables + 8 * n);
    u32(0);
    u32(0);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ids, texts;
    for (const auto& [id, text] : entries_) {
        ids.push_back({std::uint32_t(id.size()), stringsAt + std::uint32_t(strings.size())});
        strings += id + '\0';
    }
    for (const auto& [id, text] : entries_) {
        texts.push_back({std::uint32_t(text.size()), stringsAt + std::uint32_t(strings.size())});
        strings += text + '\0';
    }
    for (auto [len, off] : ids) u32(len), u32(off);
    for (auto [len, off] : texts) u32(len), u32(off);
    return out + strings;
}

std::set<std::string> placeholders(const std::string& text_) {
    std::set<std::string> out;
    static const std::regex braces("\\{[0-9]+\\}");
    for (std::sregex_iterator it(text_.begin(), text_.end(), braces), end; it != end; ++it)
        out.insert(it->str());
    return out;
}

TEST(Catalogue, ReadsWhatItWasGivenAndRefusesCutOrForgedFiles) {
    const std::string good =
        moBytes({{"a.key", "Hello"}, {"b.key", "こんにちは\n{0}"}, {"plural", "one\0many"}});
    std::string error;
    auto c = Catalogue::Parse(good, &error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(*c->Find("a.key"), "Hello");
    EXPECT_EQ(*c->Find("b.key"), "こんにちは\n{0}");
    EXPECT_EQ(c->Find("missing"), nullptr);
    EXPECT_EQ(c->HeaderField("Language"), "xx");

    std::string badOffset = good;
    badOffset[28 + 4] = char(0xFF);  // the first id's offset, far past the end
    std::string hugeCount = good;
    hugeCount[8] = hugeCount[9] = hugeCount[10] = char(0xFF);
    std::string noNul = good;
    noNul.pop_back();  // the last text's terminator
    const struct {
        std::string bytes, why;
    } bad[] = {
        {"", "too short"},
        {good.substr(0, 14), "cut short"},
        {good.substr(0, 40), "more entries"},
        {std::string("\x12\x34\x56\x78", 4) + good.substr(4), "not a compiled gettext catalogue"},
        {badOffset, "outside the file"},
        {hugeCount, "more entries"},
        {noNul, "outside the file"},
    };
    for (const auto& b : bad) {
        error.clear();
        EXPECT_FALSE(Catalogue::Parse(b.bytes, &error)) << b.why;
        EXPECT_NE(error.find(b.why), std::string::npos) << error;
    }
}

TEST(Localization, TheEnvironmentPicksAsGettextDoesAndEnglishOtherwise) {
    const std::vector<std::string> have = {"en", "ja"};
    const struct {
        std::map<std::string, std::string> env;
        std::string want;
    } cases[] = {
        {{}, "en"},
        {{{"LANG", "ja_JP.UTF-8"}}, "ja"},
        {{{"LANG", "de_DE.UTF-8"}}, "en"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, "ja"},
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, "en"},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:ja:en"}}, "ja"},
        {{{"LANG", "C"}, {"LANGUAGE", "ja"}}, "en"},  // LANGUAGE counts only with a real locale
        {{{"LANG", "ja_JP.eucJP@x"}}, "ja"},
        {{{"LANG", ""}, {"LC_ALL", ""}}, "en"},
    };
    for (const auto& c : cases) {
        auto get = [&c](const char* n_) -> const char* {
            auto it = c.env.find(n_);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(Localization::FromEnvironment(get, have), c.want) << nlohmann::json(c.env).dump();
    }
}

TEST(Localization, FallsBackToEnglishThenToTheKeyAndFillsPlaceholders) {
    Localization l;
    l.Add("en", *Catalogue::Parse(moBytes({{"a", "A {0}{1}"}, {"b", "B"}}), nullptr));
    l.Add("ja", *Catalogue::Parse(moBytes({{"a", "エー{1}{0}"}}), nullptr));
    EXPECT_FALSE(l.SetLanguage("fr"));
    EXPECT_EQ(l.Language(), "en");
    const unsigned before = l.generation();
    EXPECT_TRUE(l.SetLanguage("ja"));
    EXPECT_GT(l.generation(), before);
    EXPECT_EQ(l.Format("a", {"x", "y"}), "エーyx");
    EXPECT_EQ(l.Get("b"), "B");        // untranslated: the English
    EXPECT_EQ(l.Get("nope"), "nope");  // nowhere: the key
    EXPECT_EQ(Localization::Fill("{0} {9} {x} {", {"v"}), "v {9} {x} {");
}

// The two shipped catalogues hold the same keys with the same placeholders, every key a template
// names is in them, and the Japanese texts the game has always shown are kept word for word.
TEST(Localization, TheShippedCataloguesAgree) {
    const Catalogue en = shipped("en"), ja = shipped("ja");
    ASSERT_FALSE(en.entries().empty());
    for (const auto& [key, text] : en.entries()) {
        ASSERT_NE(ja.Find(key), nullptr) << "ja lacks " << key;
        EXPECT_EQ(placeholders(text), placeholders(*ja.Find(key))) << key;
    }
    for (const auto& [key, text] : ja.entries()) EXPECT_NE(en.Find(key), nullptr) << "en lacks " << key;
    EXPECT_EQ(*ja.Find("help.sentence"), "おまえが選んだのは\nこの「{0}ン玉」か？\nよかろう");
    EXPECT_EQ(*ja.Find("share.text"), "#Mirabelto #アプリ #ゲーム {0} ");
    EXPECT_EQ(*ja.Find("prev.rule"), "オジサンは みぎ！\nオバサンは ひだり！");
}

}  // namespace
}  // namespace mirabelto

namespace mirabelto {
namespace {
// The shipped English catalogue with bytes overwritten at random (a fixed seed): every result is
// a refusal with a reason or a catalogue that finds what it holds, never a read past the end (which
// the sanitizer presets would catch).
TEST(Catalogue, DamagedBytesAreRefusedOrReadWithinTheFile) {
    std::ifstream in(std::string(build::GeneratedContentDir) + "/Locale/en.mo", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 64u);
    std::uint32_t state = 12345;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        // Mostly the header and the tables, where an offset or a length lives.
        const std::size_t span = round % 2 ? bytes.size() : std::min<std::size_t>(bytes.size(), 28 + 16 * 8);
        for (std::uint32_t k = 0, n = 1 + next() % 4; k < n; ++k) bytes[next() % span] = char(next() >> 24);
        if (round % 7 == 0) bytes.resize(next() % bytes.size());
        std::string error;
        auto c = Catalogue::Parse(bytes, &error);
        if (!c) {
            ++refused;
            EXPECT_FALSE(error.empty());
            continue;
        }
        for (const auto& [id, text] : c->entries()) ASSERT_EQ(c->Find(id), &text);
    }
    EXPECT_GT(refused, 0);
}
}  // namespace
}  // namespace mirabelto
