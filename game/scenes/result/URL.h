// Opens links with the platform's link opener (the browser, or the store app for a store page).
#pragma once

#include <string>

namespace mirabelto::game {

class URL {
  public:
    // Hands url_ to the opener; whether it opens is the platform's affair and nothing is reported.
    // Nothing happens when the host has no opener.
    static void Open(const std::string& url_);
};

}  // namespace mirabelto::game
