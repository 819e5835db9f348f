// Prepares a post to social media: the fixed share text ("#Mirabelto #アプリ #ゲーム ", the web page
// link of this build and a space) and, on request, a fresh screenshot at
// <data folder>/SocialShare/screenshot.png. Each request is a routine of this component that ends
// by calling the requester back; what becomes of the text and the image is the requester's business.
//
// OnPostShare calls back on the next frame. OnPostShareScreenShot deletes an older screenshot first,
// so that it cannot pass for the new one, asks the engine for a capture and calls back once the
// capture has been written, which it is whole or not at all. When the capture cannot be written
// (a full disk, a read-only folder, a folder in the way), it logs that and calls back all the
// same, with no file; LastScreenShotSaved and LastScreenShotError then say what happened. Requests
// are not queued: two in flight both capture.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

namespace mirabelto::game {

class SocialShare final : public Behaviour {
    MIRABELTO_COMPONENT(SocialShare)
  public:
    static constexpr const char* DIR_NAME = "SocialShare";

    static std::string ShareText();

    void OnPostShare(std::function<void()> shareIn_ = nullptr);
    void OnPostShareScreenShot(std::function<void()> shareIn_ = nullptr);

    // <data folder>/SocialShare and the screenshot's path in it.
    std::string Dir() const;
    std::string ImgPathScreenShot() const { return Dir() + "/" + m_imgScreenShot; }
    // The outcome of the last screenshot request to finish, for its callback: whether the picture
    // was written, and if not the errno of the failed write (ENOSPC, EISDIR, ...; 0 when unknown).
    bool LastScreenShotSaved() const { return m_lastSaved; }
    int LastScreenShotError() const { return m_lastError; }

  protected:
    void Awake() override;

  private:
    void onPostShare(const std::string& text_, bool isScreenShot_, std::function<void()> shareIn_);
    Routine postShare(std::string text_, std::function<void()> result_);
    Routine postShareScreenShot(std::string text_, std::function<void()> result_);

    std::string m_imgScreenShot = "screenshot.png";
    bool m_lastSaved = false;
    int m_lastError = 0;
};

}  // namespace mirabelto::game
