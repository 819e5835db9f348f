// The desktop's clipboard through SDL. Needs SDL's video subsystem, which the window starts.
#pragma once

#include "engine/render/Window.h"

namespace mirabelto {

class SdlClipboard final : public Clipboard {
  public:
    // Logs SDL's reason when the text cannot be placed (no video subsystem, no clipboard owner).
    bool SetText(const std::string& text_) override;
};

}  // namespace mirabelto
