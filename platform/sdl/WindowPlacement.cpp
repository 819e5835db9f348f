/*
 * Reads and writes two small JSON files, one for a window's place and one for the pictures of a
 * first frame. Both Load methods get their object from readObject, whose empty reason means there
 * is no file to report, then check the fields one by one and give up at the first bad one. Both
 * Save methods turn the struct into text with ToJson and hand it to writeAtomically, so a reader
 * finds the old file or the new one, not half of each.
 */
#include "platform/sdl/WindowPlacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace mirabelto {
namespace fs = std::filesystem;

namespace {

// A missing key, a wrong type (540.0 is not an integer here) and a number out of range all give
// false and leave `out_` as it was.
bool intIn(const nlohmann::json& j_, const char* key_, int lo_, int hi_, int& out_) {
    const auto it = j_.find(key_);
    if (it == j_.end() || !it->is_number_integer()) return false;
    const long long v = it->get<long long>();
    // Compared as long long, before narrowing: 5000000000 is refused here instead of wrapping into
    // some plausible int.
    if (v < lo_ || v > hi_) return false;
    out_ = int(v);
    return true;
}

// The JSON object in a small regular file; discarded with the reason in `why_` when there
// is none, or no reason when there is no file at all.
nlohmann::json readObject(const fs::path& file_, long long maxBytes_, const char* tooLarge_,
                          std::string* why_) {
    std::error_code ec;
    const fs::file_status status = fs::status(file_, ec);
    // `why_` is left empty here, which is how the callers tell this case from a refusal.
    if (ec || status.type() == fs::file_type::not_found) return nlohmann::json::value_t::discarded;
    auto refuse = [&](const std::string& reason_) {
        *why_ = reason_;
        return nlohmann::json(nlohmann::json::value_t::discarded);
    };
    // Tested before opening, since opening a pipe could block the start.
    if (status.type() != fs::file_type::regular) return refuse("not a regular file");
    // On failure file_size returns the largest uintmax_t, so that case is refused too. A file of
    // exactly `maxBytes_` passes.
    if (fs::file_size(file_, ec) > std::uintmax_t(maxBytes_) || ec) return refuse(tooLarge_);
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Catches a file that did not open. An empty one gets past this and is refused below, as its
    // text does not parse.
    if (!in) return refuse("cannot be read");
    // With exceptions off, broken text yields a discarded value, so the one is_object test covers
    // both bad syntax and valid JSON such as [1].
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object()) return refuse("not a JSON object");
    return j;
}

// A temporary file created exclusively, never through a link, renamed over `file_`; synced first
// when `sync_`.
bool writeAtomically(const fs::path& file_, const std::string& text_, bool sync_, std::string* error_) {
    // In the same directory as the target, because rename cannot cross file systems.
    const fs::path temp = file_.string() + ".tmp";
    auto fail = [&](const std::string& what_) {
        if (error_) *error_ = what_ + ": " + std::strerror(errno);
        return false;
    };
    // A leftover from a run that died mid-write; whatever else sits there makes the open fail.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return fail("cannot clear " + temp.string());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + temp.string());
    bool ok =
        ::write(fd, text_.data(), text_.size()) == ssize_t(text_.size()) && (!sync_ || ::fsync(fd) == 0);
    // close comes first in the expression so that the descriptor is released even when the write
    // failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), file_.c_str()) != 0) {
        // unlink may change errno, which `fail` reads for its message.
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot write " + file_.string());
    }
    return true;
}

// Whether `file_` names a PNG inside one of `roots_` ("..", followed, may not lead out of it).
bool inContent(const std::string& file_, const std::vector<std::string>& roots_) {
    // Works on the text of the path alone. With root /game/content, /game/content/../x.png becomes
    // /game/x.png, which relative to the root is ../x.png and is refused.
    const fs::path p = fs::path(file_).lexically_normal();
    if (p.extension() != ".png") return false;
    for (const std::string& root : roots_) {
        // Relative to an empty root, img/a.png is just itself and would count as inside.
        if (root.empty()) continue;
        const fs::path r = fs::path(root).lexically_normal();
        const fs::path rel = p.lexically_relative(r);
        // `rel` is empty when only one of the two paths is absolute, and "." when the path is the
        // root itself.
        if (!rel.empty() && *rel.begin() != ".." && rel != ".") return true;
    }
    return false;
}

}  // namespace

std::optional<WindowPlacement> WindowPlacement::Load(const fs::path& file_, std::string* error_) {
    std::string why;
    auto refuse = [&](const std::string& why_) -> std::optional<WindowPlacement> {
        if (error_) *error_ = file_.string() + ": " + why_;
        return std::nullopt;
    };
    const nlohmann::json j = readObject(file_, MaxFileBytes, "too large to be a window's place", &why);
    if (j.is_discarded()) return why.empty() ? std::nullopt : refuse(why);
    WindowPlacement p;
    const auto full = j.find("fullscreen");
    if (full != j.end()) {
        if (!full->is_boolean()) return refuse("\"fullscreen\" is not true or false");
        p.fullscreen = full->get<bool>();
    }
    // Either key alone demands both: {"width":540} is refused, while a file with neither leaves
    // the size empty.
    const bool hasWidth = j.contains("width") || j.contains("height");
    if (hasWidth &&
        (!intIn(j, "width", 1, MaxCoordinate, p.size.w) || !intIn(j, "height", 1, MaxCoordinate, p.size.h)))
        return refuse("\"width\" and \"height\" are not a size");
    // Paired like the size, but negative values are allowed, as a desktop may extend left of or
    // above its origin.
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
    // An unset size is left out, not written as 0, because Load refuses anything below 1.
    if (size.w > 0 && size.h > 0) {
        j["width"] = size.w;
        j["height"] = size.h;
    }
    j["fullscreen"] = fullscreen;
    return j.dump() + "\n";
}

bool WindowPlacement::Save(const fs::path& file_, std::string* error_) const {
    return writeAtomically(file_, ToJson(), true, error_);
}

std::optional<FirstScreen> FirstScreen::Load(const fs::path& file_, const std::vector<std::string>& roots_,
                                             std::string* error_) {
    std::string why;
    auto refuse = [&](const std::string& why_) -> std::optional<FirstScreen> {
        if (error_) *error_ = file_.string() + ": " + why_;
        return std::nullopt;
    };
    const nlohmann::json j = readObject(file_, MaxFileBytes, "too large to be a list of pictures", &why);
    if (j.is_discarded()) return why.empty() ? std::nullopt : refuse(why);
    FirstScreen f;
    // Unlike in a window's placement, no field here is optional: the picture list means nothing
    // without the size and mode it was drawn at.
    if (!intIn(j, "width", 1, WindowPlacement::MaxCoordinate, f.window.w) ||
        !intIn(j, "height", 1, WindowPlacement::MaxCoordinate, f.window.h))
        return refuse("\"width\" and \"height\" are not a size");
    const auto full = j.find("fullscreen");
    if (full == j.end() || !full->is_boolean()) return refuse("\"fullscreen\" is not true or false");
    f.fullscreen = full->get<bool>();
    const auto pictures = j.find("pictures");
    if (pictures == j.end() || !pictures->is_array() || pictures->size() > MaxPictures)
        return refuse("\"pictures\" is not a list of at most " + std::to_string(MaxPictures) + " files");
    for (const nlohmann::json& p : *pictures) {
        // One bad entry refuses the whole list, and the pictures gathered so far are dropped with
        // `f`.
        if (!p.is_string() || !inContent(p.get<std::string>(), roots_))
            return refuse("\"pictures\" holds something that is not a picture of the game's content");
        f.pictures.push_back(p.get<std::string>());
    }
    return f;
}

std::string FirstScreen::ToJson() const {
    nlohmann::ordered_json j;
    j["version"] = 1;
    j["width"] = window.w;
    j["height"] = window.h;
    j["fullscreen"] = fullscreen;
    j["pictures"] = pictures;
    return j.dump() + "\n";
}

bool FirstScreen::Save(const fs::path& file_, std::string* error_) const {
    return writeAtomically(file_, ToJson(), false, error_);
}

}  // namespace mirabelto
