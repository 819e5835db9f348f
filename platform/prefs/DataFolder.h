// The persistent data folder: saves, analytics and screenshots live here.
//
// Resolution order: the --data-dir override when given; else $XDG_DATA_HOME/mirabelto when that
// variable holds an absolute path (the XDG rules say to ignore a relative one); else
// $HOME/.local/share/mirabelto. With none of these the result is empty and the caller decides
// (the game runs from memory). Resolving touches no disk; Ensure creates the folder on demand.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace mirabelto {

class DataFolder {
  public:
    static constexpr const char* AppFolder = "mirabelto";
    // Looks up one environment variable; nullptr when unset. Tests pass their own.
    using EnvLookup = std::function<const char*(const char*)>;

    static std::filesystem::path Resolve(const std::string& override_ = {});
    static std::filesystem::path Resolve(const std::string& override_, const EnvLookup& env_);

    // Creates `folder_` and its parents if missing. False (with a reason in `error_`) when it cannot
    // be created or is not a folder. Never throws.
    static bool Ensure(const std::filesystem::path& folder_, std::string* error_ = nullptr);
};

}  // namespace mirabelto
