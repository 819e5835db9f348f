// The link opener of headless runs: records the link in the trace and opens nothing.
#pragma once

#include "engine/render/Window.h"

namespace mirabelto {

class HeadlessLinkOpener final : public LinkOpener {
  public:
    // Applies the same rules as SdlLinkOpener, so a headless run refuses what a desktop would;
    // an accepted link becomes the trace event `link` {"url": …}.
    bool Open(const std::string& url_) override;
};

}  // namespace mirabelto
