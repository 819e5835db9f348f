// The pixel size of a PNG, read from its IHDR chunk. The engine needs sprite sizes for layout long
// before (or without) any texture being decoded, and engine/ links no image library.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace mirabelto {

// Nothing when the file cannot be read, is not a PNG or declares an empty or absurd size; `why_`
// (when given) then says which. Never logs: callers word the error for their own asset.
std::optional<IntSize> ReadPngSize(const std::string& file_, std::string* why_ = nullptr);

}  // namespace mirabelto
