/*
 * Both Resolve overloads run one lookup chain, the short one feeding it the process environment;
 * the empty path they can return is refused by Ensure, so the calls chain without a check between.
 */
#include "platform/prefs/DataFolder.h"

#include <cstdlib>
#include <system_error>

namespace mirabelto {
namespace fs = std::filesystem;

fs::path DataFolder::Resolve(const std::string& override_) {
    return Resolve(override_, [](const char* name_) -> const char* { return std::getenv(name_); });
}

fs::path DataFolder::Resolve(const std::string& override_, const EnvLookup& env_) {
    // Taken as given: AppFolder is not appended, and a relative path stays relative.
    if (!override_.empty()) return fs::path(override_);
    const auto lookup = [&](const char* name_) -> std::string {
        // Null becomes an empty string, so unset and empty variables count alike below.
        const char* v = env_ ? env_(name_) : nullptr;
        return v ? std::string(v) : std::string();
    };
    const fs::path xdg = lookup("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.is_absolute()) return xdg / AppFolder;
    const std::string home = lookup("HOME");
    if (!home.empty()) return fs::path(home) / ".local" / "share" / AppFolder;
    return {};
}

bool DataFolder::Ensure(const fs::path& folder_, std::string* error_) {
    if (folder_.empty()) {
        if (error_) *error_ = "no data folder";
        return false;
    }
    std::error_code ec;
    // The return value is false for a folder that already exists, so only `ec` tells failure.
    fs::create_directories(folder_, ec);
    if (!ec && !fs::is_directory(folder_, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        if (error_) *error_ = folder_.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace mirabelto
