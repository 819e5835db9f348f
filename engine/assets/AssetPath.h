// Small helpers on asset paths ("Audio/SE/se_ok"): '/'-separated, relative to a content root.
#pragma once

#include <string>

namespace mirabelto {

// The last segment ("Audio/SE/se_ok" -> "se_ok"): the name assets are known by.
inline std::string AssetName(const std::string& path_) {
    const std::size_t slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

}  // namespace mirabelto
