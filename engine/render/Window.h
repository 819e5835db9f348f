// The window (or headless surface) the engine lives in: events in, frames out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/InputEvent.h"
#include "engine/core/Math.h"
#include "engine/render/RenderDevice.h"

namespace mirabelto {

class Window {
  public:
    virtual ~Window() = default;
    // Appends the events that arrived since the last call.
    virtual void PollEvents(std::vector<InputEvent>& out) = 0;
    // Size in pixels of the game's viewport (the drawable area minus letterbox bars).
    virtual IntSize ViewportSize() const = 0;
    virtual RenderDevice& Renderer() = 0;
    // Shows the frame just drawn (windowed) or keeps it for a screenshot (headless).
    virtual void Present() = 0;
    virtual bool Headless() const = 0;
};

// Opens http and https links in the user's browser; refuses everything else.
class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    virtual bool Open(const std::string& url) = 0;
};

// The system clipboard, for text the player pastes elsewhere (a share post, say).
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's text with text_ (UTF-8); false when the platform refused it.
    virtual bool SetText(const std::string& text_) = 0;
};

}  // namespace mirabelto
