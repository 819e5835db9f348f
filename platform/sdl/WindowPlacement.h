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

}  // namespace mirabelto
