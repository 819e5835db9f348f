#include "game/ui/SocialShare.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/ScreenCapture.h"
#include "game/app/App.h"
#include "game/ui/DirUtils.h"
#include "mirabelto/GameBuildConfig.h"

namespace mirabelto::game {

std::string SocialShare::ShareText() {
    return std::string("#Mirabelto #アプリ #ゲーム ") + build::ShareUrl + " ";
}

std::string SocialShare::Dir() const {
    // Without a data folder the capture resolves relative names against the working folder.
    const std::string& data = Engine::Get().persistentDataPath();
    return (data.empty() ? std::string(".") : data) + "/" + DIR_NAME;
}

void SocialShare::Awake() {
    DirUtils::Create(Dir());
}

void SocialShare::OnPostShare(std::function<void()> shareIn_) {
    onPostShare(ShareText(), false, std::move(shareIn_));
}

void SocialShare::OnPostShareScreenShot(std::function<void()> shareIn_) {
    onPostShare(ShareText(), true, std::move(shareIn_));
}

void SocialShare::onPostShare(const std::string& text_, bool isScreenShot_, std::function<void()> shareIn_) {
    if (isScreenShot_)
        StartRoutine(postShareScreenShot(text_, std::move(shareIn_)));
    else
        StartRoutine(postShare(text_, std::move(shareIn_)));
}

Routine SocialShare::postShare(std::string text_, std::function<void()> result_) {
    (void)text_;
    co_await NextFrame();
    if (result_) result_();
}

Routine SocialShare::postShareScreenShot(std::string text_, std::function<void()> result_) {
    (void)text_;
    const std::string imgPath = ImgPathScreenShot();
    App::Log(imgPath, "000000");
    std::error_code ec;
    std::filesystem::remove(imgPath, ec);
    // Shared with the capture's completion, which may outlive this routine. The capture's own
    // result decides: a file at the path may be a folder, or a picture from another request.
    struct Outcome {
        bool done = false;
        bool ok = false;
        int error = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    CaptureScreenshot(std::string(DIR_NAME) + "/" + m_imgScreenShot, [outcome](bool ok_, int error_) {
        outcome->done = true;
        outcome->ok = ok_;
        outcome->error = error_;
    });
    // By reference to this frame's locals: a by-value capture in the awaited temporary is
    // destroyed twice by this compiler's coroutines.
    co_await Until([&] { return outcome->done; });
    m_lastSaved = outcome->ok;
    m_lastError = outcome->error;
    if (!outcome->ok)
        Log::Error("share: no screenshot could be written to " + imgPath + "; sharing without it");
    if (result_) result_();
}

}  // namespace mirabelto::game
