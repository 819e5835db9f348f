// The browser build's font search: the subsets of the game's two faces packed into its web data, at
// the paths the page's data puts them (web/CMakeLists.txt). There is no fontconfig in a page.
#include "platform/sdl/FontLocator.h"

#include <unistd.h>

namespace mirabelto {

FontSearch FontSearch::Default(FontStyle style_) {
    FontSearch s;
    // The heavy face falls back on the body's, as on the desktop.
    if (style_ == FontStyle::Bold) s.paths.push_back("/content/Font/Mirabelto-Bold.otf");
    s.paths.push_back("/content/Font/Mirabelto-Regular.otf");
    return s;
}

std::string FontLocator::Find(const FontSearch& search_, std::string* error_, std::string* warning_) {
    (void)warning_;
    for (const std::string& p : search_.paths)
        if (!p.empty() && access(p.c_str(), R_OK) == 0) return p;
    if (error_) *error_ = "the game data holds no font (Font/Mirabelto-Regular.otf); text will not show";
    return {};
}

}  // namespace mirabelto
