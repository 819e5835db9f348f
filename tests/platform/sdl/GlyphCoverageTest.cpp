// Every text of every catalogue, drawn in both faces the game uses: each character must be in the
// font itself, since a missing one would show as a box (SDL2_ttf has no fallback font).
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/Catalogue.h"
#include "mirabelto/BuildTree.h"
#include "platform/sdl/FontLocator.h"
#include "platform/sdl/SdlLibrary.h"

namespace mirabelto::test {
namespace {

// The code points of a UTF-8 text; an invalid byte is kept as U+FFFD, which no font here has.
std::vector<Uint32> codePoints(const std::string& s_) {
    std::vector<Uint32> out;
    for (std::size_t i = 0; i < s_.size();) {
        const unsigned char c = static_cast<unsigned char>(s_[i]);
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + std::size_t(n) > s_.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        Uint32 cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s_[i + std::size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += std::size_t(n);
    }
    return out;
}

TEST(Glyphs, EveryCatalogueTextIsInBothFaces) {
    std::string error;
    ASSERT_TRUE(SdlLibrary::Acquire(true, &error)) << error;
    ASSERT_TRUE(SdlLibrary::TextReady());
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold}) {
        const std::string file = FontLocator::Find(FontSearch::Default(style), &error);
        ASSERT_FALSE(file.empty()) << error;
        TTF_Font* font = TTF_OpenFont(file.c_str(), 24);
        ASSERT_NE(font, nullptr) << file << ": " << TTF_GetError();
        int texts = 0;
        for (const char* code : {"en", "ja"}) {
            const std::string mo = std::string(build::GeneratedContentDir) + "/Locale/" + code + ".mo";
            auto catalogue = Catalogue::Load(mo, &error);
            ASSERT_TRUE(catalogue) << error;
            for (const auto& [key, text] : catalogue->entries()) {
                ++texts;
                SDL_Surface* drawn =
                    TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), {255, 255, 255, 255}, 0);
                EXPECT_NE(drawn, nullptr) << code << " " << key << ": " << TTF_GetError();
                if (drawn) SDL_FreeSurface(drawn);
                for (Uint32 cp : codePoints(text)) {
                    if (cp == '\n') continue;
                    EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp))
                        << file << " has no U+" << std::hex << cp << " for " << code << " " << key;
                }
            }
        }
        EXPECT_GT(texts, 100);
        TTF_CloseFont(font);
    }
    SdlLibrary::Release();
}

}  // namespace
}  // namespace mirabelto::test
