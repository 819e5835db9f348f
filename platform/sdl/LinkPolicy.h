// Which links the game may hand to the outside world.
#pragma once

#include <string>
#include <string_view>

namespace mirabelto {

// True for an http:// or https:// link (scheme in any case) with something after the scheme and
// only printable ASCII without spaces; anything else is refused and `why_` says why.
bool IsOpenableLink(std::string_view url_, std::string* why_ = nullptr);

}  // namespace mirabelto
