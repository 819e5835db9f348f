// The browser build's font search: the subset of the game's font packed into its web data, at the
// path the page's data puts it (web/CMakeLists.txt). There is no fontconfig in a page.
#include "platform/sdl/FontLocator.h"

#include <unistd.h>

namespace mirabelto {

FontSearch FontSearch::Default() {
    FontSearch s;
    s.paths = {"/content/Font/Mirabelto.ttf"};
    return s;
}

std::string FontLocator::Find(const FontSearch& search_, std::string* error_, std::string* warning_) {
    (void)warning_;
    for (const std::string& p : search_.paths)
        if (!p.empty() && access(p.c_str(), R_OK) == 0) return p;
    if (error_) *error_ = "the game data holds no font (Font/Mirabelto.ttf); text will not show";
    return {};
}

}  // namespace mirabelto
