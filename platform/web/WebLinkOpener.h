// Opens web links in a new browser tab, leaving the game's own tab where it is.
#pragma once

#include <string>

#include "engine/render/Window.h"

namespace mirabelto {

class WebLinkOpener final : public LinkOpener {
  public:
    // Refuses (with a log line) anything IsOpenableLink refuses; false too when the browser blocked
    // the new tab (a pop-up blocker).
    bool Open(const std::string& url_) override;
};

}  // namespace mirabelto
