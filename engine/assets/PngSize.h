// The pixel size of a PNG, read from its IHDR chunk. The engine needs sprite sizes for layout long
// before (or without) any texture being decoded, and engine/ links no image library.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace mirabelto {

// The widest and tallest image the game will decode: every renderer it runs on can make a texture of
// this size, and a header claiming more (65536 × 65536 is 16 GB of pixels) is refused before any
// decoder sees it.
constexpr int MaxTextureSide = 8192;
// The `why_` of a header beyond MaxTextureSide.
constexpr const char* PngTooLarge = "is larger than a texture can be";

// Nothing when the file cannot be read, is not a PNG or declares an empty size or one beyond
// MaxTextureSide; `why_` (when given) then says which. Never logs: callers word the error for their
// own asset.
std::optional<IntSize> ReadPngSize(const std::string& file_, std::string* why_ = nullptr);

}  // namespace mirabelto
