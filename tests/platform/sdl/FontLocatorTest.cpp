#include "platform/sdl/FontLocator.h"

#include <sys/stat.h>

#include <fstream>

#include "platform/sdl/SdlTestSupport.h"

namespace mirabelto::test {
namespace {

TEST(FontLocator, SearchesInOrderAndNamesThePackageWhenNothingIsFound) {
    TempDir dir;
    const std::string user = dir.File("user.ttf"), known = dir.File("known.ttf"),
                      matched = dir.File("matched.ttf");
    for (const std::string& f : {user, known, matched}) std::ofstream(f) << "font";
    // A stand-in for fontconfig's matcher that names `matched`.
    const std::string fcMatch = dir.File("fc-match");
    std::ofstream(fcMatch) << "#!/bin/sh\nprintf '%s' '" << matched << "'\n";
    chmod(fcMatch.c_str(), 0755);
    const std::string gone = dir.File("gone.ttf");

    struct Case {
        FontSearch search;
        std::string want;
        bool warned;
    };
    const Case cases[] = {
        {{user, {known}, fcMatch}, user, false},
        {{gone, {gone, known}, fcMatch}, known, true},  // an unreadable override is reported, not fatal
        {{"", {gone}, fcMatch}, matched, false},
        {{"", {gone}, dir.File("no-fc-match")}, "", false},
        {{"", {}, ""}, "", false},
    };
    for (const Case& c : cases) {
        std::string error, warning;
        EXPECT_EQ(FontLocator::Find(c.search, &error, &warning), c.want);
        EXPECT_EQ(!warning.empty(), c.warned) << warning;
        if (c.want.empty())
            EXPECT_NE(error.find(FontLocator::Package), std::string::npos) << error;
        else
            EXPECT_TRUE(error.empty()) << error;
    }
}

}  // namespace
}  // namespace mirabelto::test
