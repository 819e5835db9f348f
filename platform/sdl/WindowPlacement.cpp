#include "platform/sdl/WindowPlacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace mirabelto {
namespace fs = std::filesystem;

namespace {

bool intIn(const nlohmann::json& j_, const char* key_, int lo_, int hi_, int& out_) {
    const auto it = j_.find(key_);
    if (it == j_.end() || !it->is_number_integer()) return false;
    const long long v = it->get<long long>();
    if (v < lo_ || v > hi_) return false;
    out_ = int(v);
    return true;
}

}  // namespace

std::optional<WindowPlacement> WindowPlacement::Load(const fs::path& file_, std::string* error_) {
    auto refuse = [&](const std::string& why_) -> std::optional<WindowPlacement> {
        if (error_) *error_ = file_.string() + ": " + why_;
        return std::nullopt;
    };
    std::error_code ec;
    const fs::file_status status = fs::status(file_, ec);
    if (ec || status.type() == fs::file_type::not_found) return std::nullopt;
    if (status.type() != fs::file_type::regular) return refuse("not a regular file");
    if (fs::file_size(file_, ec) > std::uintmax_t(MaxFileBytes) || ec)
        return refuse("too large to be a window's place");
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return refuse("cannot be read");
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object()) return refuse("not a JSON object");
    WindowPlacement p;
    const auto full = j.find("fullscreen");
    if (full != j.end()) {
        if (!full->is_boolean()) return refuse("\"fullscreen\" is not true or false");
        p.fullscreen = full->get<bool>();
    }
    const bool hasWidth = j.contains("width") || j.contains("height");
    if (hasWidth &&
        (!intIn(j, "width", 1, MaxCoordinate, p.size.w) || !intIn(j, "height", 1, MaxCoordinate, p.size.h)))
        return refuse("\"width\" and \"height\" are not a size");
    if (j.contains("x") || j.contains("y")) {
        if (!intIn(j, "x", -MaxCoordinate, MaxCoordinate, p.x) ||
            !intIn(j, "y", -MaxCoordinate, MaxCoordinate, p.y))
            return refuse("\"x\" and \"y\" are not a position");
        p.hasPosition = true;
    }
    return p;
}

std::string WindowPlacement::ToJson() const {
    nlohmann::ordered_json j;
    j["version"] = 1;
    if (hasPosition) {
        j["x"] = x;
        j["y"] = y;
    }
    if (size.w > 0 && size.h > 0) {
        j["width"] = size.w;
        j["height"] = size.h;
    }
    j["fullscreen"] = fullscreen;
    return j.dump() + "\n";
}

bool WindowPlacement::Save(const fs::path& file_, std::string* error_) const {
    const fs::path temp = file_.string() + ".tmp";
    auto fail = [&](const std::string& what_) {
        if (error_) *error_ = what_ + ": " + std::strerror(errno);
        return false;
    };
    // A leftover from a run that died mid-write; whatever else sits there makes the open fail.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return fail("cannot clear " + temp.string());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + temp.string());
    const std::string text = ToJson();
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), file_.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot write " + file_.string());
    }
    return true;
}

}  // namespace mirabelto
