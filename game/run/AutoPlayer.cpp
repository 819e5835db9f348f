#include "game/run/AutoPlayer.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/ui/UiSystem.h"
#include "game/scenes/ingame/AppSceneInGame.h"
#include "game/scenes/ingame/InGameCharacters.h"
#include "game/scenes/ingame/InGameMain.h"

namespace mirabelto::game {
namespace {
bool isUnder(const GameObject* o_, const GameObject& ancestor_) {
    for (; o_; o_ = o_->parent())
        if (o_ == &ancestor_) return true;
    return false;
}
}  // namespace

std::optional<AutoPlayer::Mode> AutoPlayer::ParseMode(const std::string& name_) {
    if (name_ == "right") return Mode::Right;
    if (name_ == "wrong") return Mode::Wrong;
    if (name_ == "mixed") return Mode::Mixed;
    return std::nullopt;
}

void AutoPlayer::OnLateFrame() {
    UiSystem* ui = Engine::Get().GetSystem<UiSystem>();
    if (!ui) return;
    const double now = Engine::Get().Time();
    // A hair under each span, so that 15 frames of 1/60 s count as 0.25 s whatever the rounding.
    constexpr double Hair = 1e-6;
    if (const std::optional<const InGameCharacter*> front = roundFront()) {
        m_looking.clear();
        if (m_lastPress && now - *m_lastPress < PRESS_INTERVAL - Hair) return;
        if (*front) press(*ui, sortButton(**front));
        return;
    }
    // The look is watched every frame, pressing or not, so it measures how long the button has
    // really been there to see.
    const std::string target = wayOn(*ui);
    if (target != m_looking) {
        m_looking = target;
        m_lookingSince = now;
    }
    if (target.empty() || now - m_lookingSince < LOOK_TIME - Hair) return;
    if (m_lastPress && now - *m_lastPress < PRESS_INTERVAL - Hair) return;
    press(*ui, target);
    // A press that did not move the game on (an interstitial still loading behind "BtnNext") is
    // tried again only after another look, not four times a second.
    m_lookingSince = now;
}

std::optional<const InGameCharacter*> AutoPlayer::roundFront() const {
    AppSceneInGame* scene = AppSceneInGame::Instance();
    if (!scene) return std::nullopt;
    const InGameMain* round = scene->Main();
    const InGameCharacters* line = round ? round->Charas() : nullptr;
    const InGameCharacter* front = line ? line->Front() : nullptr;
    if (!front || round->IsEnd()) return nullptr;
    return front;
}

std::string AutoPlayer::sortButton(const InGameCharacter& front_) const {
    // Drawn only for a press that happens, so the shared generator moves once a call, not once a
    // frame.
    bool right = true;
    if (m_mode == Mode::Wrong)
        right = false;
    else if (m_mode == Mode::Mixed)
        right = Random::Range(0, 5) != 0;
    return front_.IsOjisan() == right ? "BtnOji" : "BtnOba";
}

std::string AutoPlayer::wayOn(UiSystem& ui_) const {
    // While input is off (a scene move, a fade) nothing can be pressed, so nothing is being seen
    // as the way on yet: the look starts once the screen stands.
    if (!ui_.inputEnabled()) return "";
    for (const char* name : WAY_ON) {
        GameObject* button = Engine::Get().Find(name);
        if (!button) continue;
        const std::optional<Vec2> centre = ui_.ScreenPointOf(*button);
        if (!centre) continue;
        const std::optional<UiSystem::Hit> hit = ui_.HitTest(*centre);
        if (hit && isUnder(hit->object, *button)) return name;
    }
    return "";
}

void AutoPlayer::press(UiSystem& ui_, const std::string& name_) {
    m_lastPress = Engine::Get().Time();
    const bool reached = ui_.PressObject(name_);
    if (Trace::Enabled()) Trace::Emit("autoplay", {{"press", name_}, {"reached", reached}});
}

AutoPlayer& InstallAutoPlayer(Engine& engine_, AutoPlayer::Mode mode_) {
    if (AutoPlayer* existing = engine_.GetSystem<AutoPlayer>()) return *existing;
    return engine_.AddSystem(std::make_unique<AutoPlayer>(mode_));
}

}  // namespace mirabelto::game
