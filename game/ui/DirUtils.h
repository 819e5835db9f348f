// Folder helpers for the share files. Neither reports errors to the caller; failures are logged.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mirabelto::game {

class DirUtils {
  public:
    // Creates the folder with any missing parents and returns it; nothing when a folder was there
    // already (or it could not be created, which is logged).
    static std::optional<std::filesystem::directory_entry> Create(const std::string& path_);
    // Deletes every file of the tree under path_, read-only ones included; the folders stay.
    // Nothing happens when there is no folder at path_.
    static void DeleteAll(const std::string& path_);
};

}  // namespace mirabelto::game
