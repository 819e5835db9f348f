// The share post in a browser. The game hands its share text to the clipboard once the screenshot
// is saved; here that hands text and picture to the browser's share sheet (the Web Share API) where
// it has one that takes files, and otherwise downloads the picture and copies the text.
#pragma once

#include <string>

#include "engine/render/Window.h"

namespace mirabelto {

class WebShare final : public Clipboard {
  public:
    // `pictureFile_`: where the game saves the share screenshot (in the in-memory file system).
    explicit WebShare(std::string pictureFile_) : m_pictureFile(std::move(pictureFile_)) {}

    // True once the text is handed on (to the share sheet or the clipboard); the browser answers
    // later, and a refusal there is logged on the page's console.
    bool SetText(const std::string& text_) override;

  private:
    std::string m_pictureFile;
};

}  // namespace mirabelto
