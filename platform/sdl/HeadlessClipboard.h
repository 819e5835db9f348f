// The clipboard of headless runs: keeps the latest text and records it in the trace as the event
// `clipboard` {"text": …}; nothing leaves the program.
#pragma once

#include <string>

#include "engine/render/Window.h"

namespace mirabelto {

class HeadlessClipboard final : public Clipboard {
  public:
    bool SetText(const std::string& text_) override;
    const std::string& text() const { return m_text; }

  private:
    std::string m_text;
};

}  // namespace mirabelto
