#include "engine/audio/OggCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/TempDir.h"

namespace mirabelto {
namespace {

const std::string Whole = std::string(MIRABELTO_TEST_FIXTURES) + "/audio/tone_2s.ogg";

std::string readAll(const std::string& file_) {
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every way a clip can arrive damaged: cut short anywhere, a flipped bit inside a page (which keeps
// the page framing intact, so only the checksum tells), bytes spliced in or left over at the end.
TEST(OggCheck, AcceptsTheWholeFileAndRejectsEveryDamagedCopy) {
    const std::string bytes = readAll(Whole);
    ASSERT_GT(bytes.size(), 4000u);
    std::string why;
    EXPECT_TRUE(OggIsComplete(Whole, &why)) << why;

    struct Case {
        const char* label;
        std::string bytes;
        const char* says;
    };
    std::string flipped = bytes;
    flipped[bytes.size() / 2] = char(flipped[bytes.size() / 2] ^ 0x10);
    std::string flippedHeader = bytes;
    flippedHeader[200] = char(flippedHeader[200] ^ 0x01);
    const Case cases[] = {
        {"cut in the first page", bytes.substr(0, 20), "cut off"},
        {"cut in the middle", bytes.substr(0, bytes.size() / 2), "truncated"},
        {"last byte missing", bytes.substr(0, bytes.size() - 1), "truncated"},
        {"bit flipped in audio", flipped, "broken Ogg page"},
        {"bit flipped in the headers", flippedHeader, "broken Ogg page"},
        {"garbage spliced in", bytes.substr(0, 3452) + std::string(100, 'x') + bytes.substr(3452),
         "broken Ogg page"},
        {"garbage at the end", bytes + std::string(300, 'x'), "broken Ogg page"},
        {"a few stray bytes at the end", bytes + "xyz", "truncated"},
        {"not Ogg at all", std::string(4096, '\x5a'), "broken Ogg page"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const std::string file = dir.Write("clip.ogg", c.bytes).string();
        why.clear();
        EXPECT_FALSE(OggIsComplete(file, &why)) << c.label;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.label << ": " << why;
    }
    why.clear();
    EXPECT_FALSE(OggIsComplete(dir.File("missing.ogg"), &why));
    EXPECT_FALSE(why.empty());

    // Whole or not, a file that begins like Ogg is meant to be Ogg; anything else is not.
    EXPECT_TRUE(StartsLikeOgg(Whole));
    EXPECT_TRUE(StartsLikeOgg(dir.Write("cut.ogg", bytes.substr(0, 20)).string()));
    EXPECT_FALSE(StartsLikeOgg(dir.Write("riff.ogg", "RIFF....WAVE").string()));
    EXPECT_FALSE(StartsLikeOgg(dir.Write("tiny.ogg", "Og").string()));
    EXPECT_FALSE(StartsLikeOgg(dir.File("missing.ogg")));
}

}  // namespace
}  // namespace mirabelto
