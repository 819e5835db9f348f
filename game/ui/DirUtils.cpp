/*
 * Creates a folder path and empties a folder tree of its files, reading the outcome of its
 * filesystem calls from error codes and logging a folder or file that cannot be made or deleted.
 */
#include "game/ui/DirUtils.h"

#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace mirabelto::game {

namespace fs = std::filesystem;

std::optional<fs::directory_entry> DirUtils::Create(const std::string& path_) {
    std::error_code ec;
    if (fs::is_directory(path_, ec)) return std::nullopt;
    if (!fs::create_directories(path_, ec) || ec) {
        Log::Error("cannot create the folder " + path_ + (ec ? ": " + ec.message() : std::string()));
        return std::nullopt;
    }
    return fs::directory_entry(path_, ec);
}

void DirUtils::DeleteAll(const std::string& path_) {
    std::error_code ec;
    if (!fs::is_directory(path_, ec)) return;
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_, ec)) {
        std::error_code entryError;
        if (entry.is_directory(entryError)) {
            // Kept for after the loop, so this folder's iterator is closed before the recursion
            // opens the next one.
            folders.push_back(entry.path());
            continue;
        }
        // A read-only mark would not stop the deletion here, but it does on some systems: clear it.
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                        entryError);
        // remove also returns false, with no error, for a file that is already gone; that is not
        // logged.
        if (!fs::remove(entry.path(), entryError) && entryError)
            Log::Error("cannot delete " + entry.path().string() + ": " + entryError.message());
    }
    for (const fs::path& folder : folders) DeleteAll(folder.string());
}

}  // namespace mirabelto::game
