/*
 * Builds the pile hidden, then releases it one character at a time while gravity follows the
 * device. Setup fits the box to the screen and fills m_charas; Pop walks that list with m_now up
 * to m_limit, then fires the end callback; DoUpdate steers gravity and lets each character check
 * whether it fell out. Setup has to come before Pop, which otherwise finds nothing to drop and no
 * callback.
 */
#include "game/scenes/ingameend/InGameEndCharacters.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Gyroscope.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"
#include "game/scenes/ingameend/InGameEndCharacter.h"
#include "game/services/AppResourceManager.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {

void InGameEndCharacters::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_parent", m_parent);
    fields_.Reference("m_floor", m_floor);
    fields_.Reference("m_wallLeft", m_wallLeft);
    fields_.Reference("m_wallRight", m_wallRight);
}

void InGameEndCharacters::Setup(const std::vector<InGameCharacterParam>& params_,
                                std::function<void()> end_) {
    fitToScreen();
    m_limit = int(params_.size());
    GameObject* parent = m_parent ? m_parent.Get() : &gameObject();
    // One load for the whole pile; each copy shares it.
    auto chara = AppResourceManager::LoadPrefab(CHARA_TEMPLATE);
    for (const InGameCharacterParam& param : params_) {
        GameObject* obj = chara ? AppResourceManager::CreatePrefab(chara.get(), parent) : nullptr;
        InGameEndCharacter* c = obj ? obj->GetComponent<InGameEndCharacter>() : nullptr;
        if (c) c->Setup(param);
        // A failed build still takes a slot, as a null, so m_now and m_limit keep matching the
        // records and the drops keep their pace.
        m_charas.emplace_back(c);
    }
    m_endAct = std::move(end_);
}

bool InGameEndCharacters::Pop(float deltaTime_) {
    (void)deltaTime_;
    // Only calls that find m_switch at 0 act: two records drop on calls 1 and 3, and the end
    // callback runs on call 5.
    const int was = m_switch;
    m_switch = 1 - m_switch;
    if (was == 1) return false;
    if (m_now < m_limit) {
        if (InGameEndCharacter* c = m_charas[std::size_t(m_now)].Get()) c->Active();
        if (AppSoundManager* sound = AppSoundManager::Instance())
            if (auto se = sound->GetSE(AppSoundSE::FALL)) se->Play(1);
        ++m_now;
        return true;
    }
    if (m_endAct) {
        // Taken out and cleared before the call, so a Pop made from inside the callback cannot run
        // it again.
        auto endAct = std::move(m_endAct);
        m_endAct = nullptr;
        endAct();
    }
    return false;
}

void InGameEndCharacters::DoUpdate() {
    Engine& engine = Engine::Get();
    const Vec3 g = InstallGyroscope(engine).Gravity();
    // A reading of 0.5 in x pulls sideways at 4.905. This replaces the straight-down pull set by
    // Gravity.
    InstallPhysics(engine).SetGravity({g.x * STANDARD_GRAVITY, g.y * STANDARD_GRAVITY});
    const float dt = engine.DeltaTime();
    for (const Ref<InGameEndCharacter>& c : m_charas)
        if (c) c->DoUpdate(dt);
}

void InGameEndCharacters::Gravity(bool true_) {
    Engine& engine = Engine::Get();
    InstallGyroscope(engine).SetEnabled(true_);
    InstallPhysics(engine).SetGravity({0, -STANDARD_GRAVITY});
}

void InGameEndCharacters::fitToScreen() {
    GameObject* parent = m_parent.Get();
    if (!parent) return;
    // The visible part of the world: where sprite displays draw.
    Vec2 low{0, 0}, high{640, 1136};
    if (auto* ui = Engine::Get().GetSystem<UiSystem>()) {
        const IntSize screen = Screen::Current();
        low = ui->ScreenToCanvas({0, float(screen.h)});
        high = ui->ScreenToCanvas({float(screen.w), 0});
    }
    Transform& t = parent->transform();
    t.SetWorldPlacement({(low.x + high.x) * 0.5f, low.y + m_floorHeight, t.Position().z}, 0, t.LossyScale());
    // The walls stand just outside the edges, whatever their own thickness, and the floor reaches
    // their outer faces and no further: characters that spill over a wall fall away for good.
    const float half = (high.x - low.x) * 0.5f;
    auto place = [](const Ref<GameObject>& wall_, float x_) {
        if (!wall_) return 0.0f;
        auto* box = wall_->GetComponent<BoxCollider2D>();
        const float thickness = box ? box->size().x * wall_->transform().localScale().x : 0;
        const Vec3 p = wall_->transform().localPosition();
        wall_->transform().SetLocalPosition({x_ + (x_ < 0 ? -thickness : thickness) * 0.5f, p.y, p.z});
        return thickness;
    };
    // Each wall's centre sits half its thickness beyond the edge: with half 320 and walls 40
    // thick, at -340 and 340, which makes outside 80 and the floor 720 wide.
    const float outside = place(m_wallLeft, -half) + place(m_wallRight, half);
    // The box size is multiplied by the floor's scale, so a floor scaled by 2 gets 360 to span
    // 720; the lower bound avoids dividing by zero.
    if (m_floor)
        if (auto* box = m_floor->GetComponent<BoxCollider2D>())
            box->SetSize(
                {(2 * half + outside) / std::max(m_floor->transform().localScale().x, 1e-6f), box->size().y});
}

}  // namespace mirabelto::game
