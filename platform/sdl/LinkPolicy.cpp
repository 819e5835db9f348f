/*
 * Checks a link step by step, from scheme to single bytes; the first failure sets the reason and
 * ends the check, and success leaves `why_` untouched.
 */
#include "platform/sdl/LinkPolicy.h"

#include <cctype>

namespace mirabelto {
namespace {

// `prefix_` must be lower case, as only `s_` is folded. The cast matters because tolower is
// undefined for negative values.
bool startsWithNoCase(std::string_view s_, std::string_view prefix_) {
    if (s_.size() < prefix_.size()) return false;
    for (std::size_t i = 0; i < prefix_.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s_[i])) != prefix_[i]) return false;
    return true;
}

}  // namespace

bool IsOpenableLink(std::string_view url_, std::string* why_) {
    auto refuse = [why_](const char* reason) {
        if (why_) *why_ = reason;
        return false;
    };
    if (url_.empty()) return refuse("the link is empty");
    std::size_t rest = 0;
    if (startsWithNoCase(url_, "https://"))
        rest = 8;
    else if (startsWithNoCase(url_, "http://"))
        rest = 7;
    else
        return refuse("only http and https links are opened");
    if (url_.size() == rest) return refuse("the link has no host");
    // A browser would quietly "fix" these; refusing them keeps what opens equal to what was shown.
    for (unsigned char c : url_)
        if (c <= 0x20 || c >= 0x7f)
            return refuse("the link contains a space, a control or a non-ASCII character");
    return true;
}

}  // namespace mirabelto
