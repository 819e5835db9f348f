/*
 * Turns asset paths into files below the content roots and lets go of cached assets nobody else
 * holds. Load and Exists both find files through Resolve, which refuses a bad path before it looks
 * at the disk.
 */
#include "engine/core/AssetStore.h"

#include <filesystem>

namespace mirabelto {

bool AssetStore::SafePath(const std::string& path_) {
    if (path_.empty() || path_[0] == '/' || path_.find('\\') != std::string::npos) return false;
    if (path_.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= path_.size()) {
        const std::size_t end = std::min(path_.find('/', start), path_.size());
        // Only a whole component counts: "a/../b" is refused while "a..b/c" passes.
        if (path_.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> AssetStore::Resolve(const std::string& path_,
                                               const std::vector<std::string>& extensions_) const {
    if (!SafePath(path_)) return std::nullopt;
    std::error_code ec;
    // Root order outranks extension order: with roots A and B and extensions .x and .y, A/p.y is
    // chosen before B/p.x.
    for (const std::string& root : m_roots) {
        for (const std::string& ext : extensions_) {
            std::filesystem::path file = std::filesystem::path(root) / (path_ + ext);
            // With an error code passed, a failed lookup counts as no file instead of throwing.
            if (std::filesystem::is_regular_file(file, ec)) return file.string();
        }
    }
    return std::nullopt;
}

std::size_t AssetStore::ReleaseUnused() {
    std::size_t released = 0;
    // Assets hold other assets (a controller its clips): dropping one can free others that an
    // earlier part of the same pass skipped, so pass again until nothing more goes.
    for (bool again = true; again;) {
        again = false;
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            // A count of one is the cache's own reference.
            if (it->second.use_count() == 1) {
                it = m_cache.erase(it);
                ++released;
                again = true;
            } else {
                ++it;
            }
        }
    }
    return released;
}

}  // namespace mirabelto
