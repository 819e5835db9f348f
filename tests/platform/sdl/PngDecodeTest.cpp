#include "platform/sdl/PngDecode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mirabelto/BuildTree.h"
#include "support/TempDir.h"

namespace mirabelto::test {
namespace {

// What SDL2_image makes of the file, as the device keeps it (32-bit ARGB); nullptr when it fails.
SDL_Surface* throughSdlImage(const std::string& file_) {
    SDL_Surface* s = IMG_Load(file_.c_str());
    if (!s) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return argb;
}

// The texels that differ, or -1 when the sizes do.
long differing(const SDL_Surface* a_, const SDL_Surface* b_) {
    if (a_->w != b_->w || a_->h != b_->h) return -1;
    long off = 0;
    for (int y = 0; y < a_->h; ++y)
        for (int x = 0; x < a_->w; ++x)
            off += static_cast<const Uint32*>(a_->pixels)[y * a_->pitch / 4 + x] !=
                   static_cast<const Uint32*>(b_->pixels)[y * b_->pitch / 4 + x];
    return off;
}

// Every picture of the game decodes to SDL2_image's very texels, or is left to it; the first
// screen's (Home, Common, the background) are all of the kind decoded here. The 3x set, the same
// drawings larger, is left out to keep the test quick.
TEST(PngDecode, TheGamesPicturesComeOutAsSdlImageMakesThem) {
    int fast = 0, left = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(build::GeneratedContentDir)) {
        if (e.path().extension() != ".png" || e.path().stem().string().ends_with("@3x")) continue;
        const std::string file = e.path().string();
        SCOPED_TRACE(file);
        bool alpha = false;
        SDL_Surface* mine = DecodePngArgb(file, &alpha);
        SDL_Surface* theirs = throughSdlImage(file);
        ASSERT_TRUE(theirs) << IMG_GetError();
        if (!mine) {
            const std::string folder = e.path().parent_path().filename().string();
            EXPECT_TRUE(folder != "Home" && folder != "Common" && folder != "Background")
                << "a first-screen picture left to SDL2_image";
            ++left;
        } else {
            EXPECT_EQ(differing(mine, theirs), 0);
            ++fast;
        }
        if (mine) SDL_FreeSurface(mine);
        SDL_FreeSurface(theirs);
    }
    EXPECT_GT(fast, 20) << fast << " decoded here, " << left << " left to SDL2_image";
}

// Another kind of PNG (a palette, grey, 16 bits, a transparent colour) or a file that does not read
// cleanly is not decoded here: SDL2_image decodes it or says what is wrong, in its own words.
TEST(PngDecode, AnyOtherKindOrADamagedFileIsLeftToSdlImage) {
    TempDir dir;
    auto save = [&](SDL_Surface* s_, const std::string& name_) {
        const std::string file = (dir / name_).string();
        EXPECT_EQ(IMG_SavePNG(s_, file.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s_);
        return file;
    };
    SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x)
            static_cast<Uint32*>(rgba->pixels)[y * rgba->pitch / 4 + x] =
                Uint32(x * 7 + y * 1031) * 2654435761u;
    const std::string good = save(SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_ABGR8888, 0), "good.png");
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 8, SDL_PIXELFORMAT_INDEX8);
    const std::string palette = save(indexed, "palette.png");
    SDL_FreeSurface(rgba);

    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::string flipped = bytes;
    flipped[idat + 10] = char(flipped[idat + 10] ^ 0x40);  // the chunk's CRC no longer matches
    std::string interlaced = bytes;
    interlaced[8 + 8 + 12] = 1;  // and IHDR's CRC no longer matches either

    bool alpha = false;
    SDL_Surface* decoded = DecodePngArgb(good, &alpha);
    ASSERT_TRUE(decoded) << "the kind the game's tools write";
    EXPECT_TRUE(alpha);
    SDL_Surface* reference = throughSdlImage(good);
    EXPECT_EQ(differing(decoded, reference), 0);
    SDL_FreeSurface(decoded);
    SDL_FreeSurface(reference);

    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"a palette", palette},
        {"cut short", dir.Write("short.png", bytes.substr(0, idat + 20)).string()},
        {"a damaged chunk", dir.Write("flipped.png", flipped).string()},
        {"a changed header", dir.Write("interlaced.png", interlaced).string()},
        {"not a PNG", dir.Write("text.png", "just some words, long enough to be read as a header").string()},
        {"no file", (dir / "missing.png").string()},
        {"a folder", dir.str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodePngArgb(c.file, &alpha), nullptr);
    }
}

}  // namespace
}  // namespace mirabelto::test
