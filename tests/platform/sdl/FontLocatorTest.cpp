#include "platform/sdl/FontLocator.h"

#include <filesystem>
#include <fstream>

#include "platform/sdl/SdlTestSupport.h"

namespace mirabelto::test {
namespace {

// A fontconfig configuration that knows only the fonts in `fonts_`, with its cache beside it.
std::string fontconfigFile(const TempDir& dir_, const std::string& name_, const std::string& fonts_) {
    std::filesystem::create_directories(fonts_);
    return dir_
        .Write(name_ + ".conf",
               "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
               "<fontconfig><dir>" +
                   fonts_ + "</dir><cachedir>" + dir_.File(name_ + "-cache") + "</cachedir></fontconfig>\n")
        .string();
}

TEST(FontLocator, SearchesInOrderAndNamesThePackageWhenNothingIsFound) {
    // Fontconfig must find a real font that covers Japanese as it counts coverage: M+ 1 lacks some
    // of the kanji its Japanese set lists, so one of the fallbacks stands in.
    std::string real;
    for (const std::string& p : FontSearch::Default().paths)
        if (real.empty() && p.find("/mplus/") == std::string::npos && std::filesystem::exists(p))
            real = std::filesystem::canonical(p).string();
    if (real.empty()) GTEST_SKIP() << FontLocator::Package << " is not installed";

    TempDir dir;
    const std::string user = dir.File("user.ttf"), known = dir.File("known.ttf");
    for (const std::string& f : {user, known}) std::ofstream(f) << "font";
    const std::string gone = dir.File("gone.ttf");
    // One font folder with the Japanese font, one with a file that is no font, one empty.
    const std::string japaneseFonts = dir.File("japanese");
    const std::string withJapanese = fontconfigFile(dir, "japanese", japaneseFonts);
    std::filesystem::create_symlink(real, japaneseFonts + "/gothic.ttf");
    const std::string junkFonts = dir.File("junk");
    const std::string withJunk = fontconfigFile(dir, "junk", junkFonts);
    std::ofstream(junkFonts + "/fake.ttf") << "not a font";
    const std::string withNothing = fontconfigFile(dir, "empty", dir.File("empty"));

    struct Case {
        FontSearch search;
        std::string want;
        bool warned;
    };
    const Case cases[] = {
        {{user, {known}, true, withJapanese}, user, false},
        {{gone, {gone, known}, true, withJapanese},
         known,
         true},  // an unreadable override is reported, not fatal
        {{"", {gone}, true, withJapanese}, japaneseFonts + "/gothic.ttf", false},
        {{"", {gone}, true, withJunk}, "", false},
        {{"", {gone}, true, withNothing}, "", false},
        {{"", {gone}, true, dir.File("no-such.conf")}, "", false},
        {{"", {}, false, withJapanese}, "", false},  // fontconfig not asked
    };
    for (const Case& c : cases) {
        std::string error, warning;
        EXPECT_EQ(FontLocator::Find(c.search, &error, &warning), c.want) << c.search.fontconfigFile;
        EXPECT_EQ(!warning.empty(), c.warned) << warning;
        if (c.want.empty())
            EXPECT_NE(error.find(FontLocator::Package), std::string::npos) << error;
        else
            EXPECT_TRUE(error.empty()) << error;
    }
}

// Fontconfig's best match for a Latin-only set of fonts is still a font; it must not be taken for
// one that draws Japanese.
TEST(FontLocator, AFontWithoutJapaneseIsNoAnswer) {
    const std::string latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(latin)) GTEST_SKIP() << "no DejaVu Sans to stand for a Latin-only font";
    TempDir dir;
    const std::string fonts = dir.File("latin");
    const std::string conf = fontconfigFile(dir, "latin", fonts);
    std::filesystem::create_symlink(latin, fonts + "/sans.ttf");
    std::string error;
    EXPECT_EQ(FontLocator::Find({"", {}, true, conf}, &error), "");
    EXPECT_NE(error.find(FontLocator::Package), std::string::npos) << error;
}

}  // namespace
}  // namespace mirabelto::test
