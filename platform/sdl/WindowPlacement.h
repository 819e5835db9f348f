// Where the game's window was and how big, remembered between runs in a small file of its own,
// "window.json" beside the saves (prefs.json holds the game's values, not the desktop's):
//   {"version":1,"x":320,"y":40,"width":540,"height":960,"fullscreen":false}
// Sizes and positions are in the desktop's window coordinates; the size and position are those of
// the window when it last stood windowed, so leaving fullscreen next time goes back there.
//
// Load never throws and trusts nothing: a missing file is no placement, and a file that is not a
// regular file of at most MaxFileBytes, not this JSON or holds values of the wrong type or out of
// range is no placement either, with the reason in `error_`. Save writes atomically (a temporary
// file created exclusively, never through a link, synced, renamed over the old one).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace mirabelto {

struct WindowPlacement {
    static constexpr const char* FileName = "window.json";
    static constexpr long long MaxFileBytes = 4096;
    // Beyond any desktop: a larger number is damage, not a place.
    static constexpr int MaxCoordinate = 1 << 16;

    bool hasPosition = false;
    int x = 0, y = 0;
    IntSize size;  // empty: none remembered
    bool fullscreen = false;

    // std::nullopt when there is no usable file; `error_` stays empty when there simply is none.
    static std::optional<WindowPlacement> Load(const std::filesystem::path& file_, std::string* error_);
    bool Save(const std::filesystem::path& file_, std::string* error_) const;
    std::string ToJson() const;
};

// The pictures the window's first frame drew, remembered in "first-screen.json" beside the saves
// with the window's size and mode then, so that the next start at that size can decode them while
// SDL's video starts instead of after the first scenes have loaded:
//   {"version":1,"width":540,"height":960,"fullscreen":false,"pictures":["<content>/...png"]}
// Only a hint: a stale list costs some decoding, a missing one the head start. Load trusts nothing,
// as WindowPlacement's does, and also refuses a picture that is not a PNG file inside one of the
// content folders `roots_`; Save writes atomically but does not sync (losing it loses nothing).
struct FirstScreen {
    static constexpr const char* FileName = "first-screen.json";
    static constexpr long long MaxFileBytes = 65536;
    static constexpr std::size_t MaxPictures = 64;

    IntSize window;
    bool fullscreen = false;
    std::vector<std::string> pictures;

    static std::optional<FirstScreen> Load(const std::filesystem::path& file_,
                                           const std::vector<std::string>& roots_, std::string* error_);
    bool Save(const std::filesystem::path& file_, std::string* error_) const;
    std::string ToJson() const;
    // Whether a window opening at `place_` opens as this one did.
    bool Fits(const WindowPlacement& place_) const {
        return place_.size == window && place_.fullscreen == fullscreen;
    }
};

}  // namespace mirabelto
