#include "game/run/UntilScene.h"

#include <cmath>
#include <cstdlib>

#include "game/flow/AppSceneManager.h"

namespace mirabelto::game {

std::optional<UntilScene::Target> UntilScene::Parse(const std::string& text_) {
    const std::size_t plus = text_.find('+');
    const std::string name = text_.substr(0, plus);
    Target t;
    using ST = AppScene::SceneType;
    // Only the screens a run moves between; Boot and Common are never "current" in that sense.
    for (ST s : {ST::Home, ST::InGamePrev, ST::InGame, ST::InGameEnd, ST::Result})
        if (SceneTypeExtensions::ToName(s) == name) t.scene = s;
    if (t.scene == ST::None) return std::nullopt;
    if (plus == std::string::npos) return t;
    const std::string wait = text_.substr(plus + 1);
    if (wait.empty() || wait.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    t.seconds = std::strtod(wait.c_str(), &end);
    if (*end != '\0' || !std::isfinite(t.seconds) || t.seconds > 3600) return std::nullopt;
    return t;
}

void UntilScene::OnLateFrame() {
    const AppSceneManager* manager = AppSceneManager::Instance();
    const AppSceneManager::SceneMove* current = manager ? manager->CurrentScene() : nullptr;
    if (!current || manager->Moving() || current->sceneType != m_target.scene) {
        m_standingSince.reset();
        return;
    }
    Engine& engine = Engine::Get();
    const double now = engine.Time();
    if (!m_standingSince) m_standingSince = now;
    // A hair under the wait, so that a whole number of frames reaches it whatever the rounding.
    if (now - *m_standingSince >= m_target.seconds - 1e-6) engine.RequestQuit();
}

}  // namespace mirabelto::game
