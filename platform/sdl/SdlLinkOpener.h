// Opens web links in the user's browser through the desktop's opener (xdg-open).
#pragma once

#include <string>

#include "engine/render/Window.h"

namespace mirabelto {

class SdlLinkOpener final : public LinkOpener {
  public:
    // `program_` is started with the link as its only argument, never through a shell; tests
    // point it at a script of their own.
    explicit SdlLinkOpener(std::string program_ = "xdg-open");

    // Refuses (with a log line) anything IsOpenableLink refuses. Returns once the opener has
    // started; it is reaped in the background, so the game never waits for the browser.
    bool Open(const std::string& url_) override;

  private:
    std::string m_program;
};

}  // namespace mirabelto
