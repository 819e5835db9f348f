#include "game/scenes/ingame/InGameCharacter.h"

#include <algorithm>

#include "engine/assets/SpriteAtlas.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/FieldReader.h"
#include "game/app/App.h"
#include "game/services/AppResourceManager.h"

namespace mirabelto::game {
namespace {

constexpr float SCALE_FRONT = 0.35f;
constexpr float SCALE_STEP = -0.038f;
constexpr float RISE = 0.35f;

// Clamped between a_ and b_, and b_ itself once t_ reaches 1, so that a finished step stands
// exactly on its slot (a + (b - a) need not round back to b).
float lerp(float a_, float b_, float t_) {
    if (t_ >= 1.0f) return b_;
    if (t_ <= 0.0f) return a_;
    const float v = a_ + (b_ - a_) * t_;
    return std::clamp(v, std::min(a_, b_), std::max(a_, b_));
}

}  // namespace

float InGameCharacter::SlotScale(int idx_) {
    return SCALE_FRONT + SCALE_STEP * float(idx_);
}

Vec3 InGameCharacter::SlotPosition(int idx_, float height_) {
    // Summed slot by slot in floats, the way the table is defined, so every slot is reproducible.
    float y = 0.0f;
    for (int i = 1; i <= idx_; ++i) y = y + SlotScale(i - 1) * height_ * RISE;
    return {0.0f, y, float(idx_) - 10.0f};
}

InGameCharacter* InGameCharacter::Create(const InGameCharacterParam& param_,
                                         std::shared_ptr<const SpriteAtlas> atlas_, GameObject* parent_) {
    GameObject* obj = AppResourceManager::CreatePrefab(PREFAB, parent_);
    if (!obj) return nullptr;
    auto* chara = obj->GetComponent<InGameCharacter>();
    if (!chara) {
        App::Log(std::string("[") + PREFAB + "] has no InGameCharacter; no character is made", "ff0000");
        Engine::Get().Destroy(obj);
        return nullptr;
    }
    chara->m_atlas = std::move(atlas_);
    chara->setup(param_);
    return chara;
}

void InGameCharacter::Rebirth(const InGameCharacterParam& param_) {
    setup(param_);
    gameObject().SetActive(true);
}

void InGameCharacter::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_charaImg", m_charaImg);
    fields_.Reference("m_beltImg", m_beltImg);
    fields_.Reference("m_shadowImg", m_shadowImg);
}

void InGameCharacter::setup(const InGameCharacterParam& param_) {
    m_param = param_;
    const std::string name = "normal_" + std::to_string(m_param.CharaId());
    std::shared_ptr<Sprite> sprite = m_atlas ? m_atlas->GetSprite(name) : nullptr;
    // A missing atlas was reported when it failed to load; a missing sprite is this character's.
    if (!sprite && m_atlas)
        App::Log("[" + name + "] is not in the in-game atlas; the character has no picture", "ff0000");
    standing(true);
    if (SpriteRenderer* img = m_charaImg.Get()) img->SetSprite(std::move(sprite)).SetSortingLayer("Main");
}

void InGameCharacter::standing(bool on_) {
    for (SpriteRenderer* r : {m_beltImg.Get(), m_shadowImg.Get()})
        if (r) {
            r->SetEnabled(on_);
            if (on_) r->SetSortingLayer("Main");
        }
}

bool InGameCharacter::IsAlive() const {
    // The object's own flag, not its place in the hierarchy: hiding the whole line for a moment
    // must not make the characters in it look free for reuse.
    return gameObject().activeSelf();
}

RectTransform* InGameCharacter::trans() const {
    return gameObject().rectTransform();
}

float InGameCharacter::Height() const {
    const RectTransform* rect = trans();
    return rect ? rect->Size().y : 0.0f;
}

Vec3 InGameCharacter::pos() const {
    return transform().localPosition();
}

void InGameCharacter::setPos(Vec3 pos_) {
    transform().SetLocalPosition(pos_);
}

void InGameCharacter::setScale(float scale_) {
    transform().SetLocalScale({scale_, scale_, 1.0f});
}

void InGameCharacter::Position(int idx_) {
    m_movedPosPrev = m_movedPos;
    m_movedPos = SlotPosition(idx_, Height());
    setPos(m_movedPos);
    m_movedScalePrev = m_movedScale;
    m_movedScale = SlotScale(idx_);
    setScale(m_movedScale);
}

void InGameCharacter::MovedPosition(int idx_) {
    m_movedPosPrev = m_movedPos;
    m_movedPos = SlotPosition(idx_, Height());
    m_movePosYTime = 0.0f;
    m_movedScalePrev = m_movedScale;
    m_movedScale = SlotScale(idx_);
    const Vec3 now = pos();
    if (now.y == m_movedPosPrev.y) {
        setPos({now.x, now.y, m_movedPos.z});
    } else {
        // Still stepping: finish that step at once so nobody is ever left between two slots.
        setPos({m_movedPosPrev.x, m_movedPosPrev.y, m_movedPos.z});
        setScale(m_movedScalePrev);
    }
}

void InGameCharacter::UpdateMove(float deltaTime_) {
    const Vec3 now = pos();
    if (now.y <= m_movedPos.y) return;
    const float t = std::min(m_movePosYTime + STEP_RATE * deltaTime_, 1.0f);
    m_movePosYTime = t;
    const float y = lerp(m_movedPosPrev.y, m_movedPos.y, t);
    const float s = lerp(m_movedScalePrev, m_movedScale, t);
    setPos({now.x, y, now.z});
    transform().SetLocalScale({s, s, transform().localScale().z});
}

void InGameCharacter::Bye() {
    standing(false);
    const Vec3 now = pos();
    setPos({now.x, now.y, DEPTH_LEAVING});
    StartRoutine(fall());
}

void InGameCharacter::ByeQuick() {
    standing(false);
    gameObject().SetActive(false);
}

Routine InGameCharacter::fall() {
    // The side drift counts frames, the drop counts frame time.
    const float side = IsOjisan() ? FALL_SIDE : -FALL_SIDE;
    const float speed = FALL_SPEED;
    co_await NextFrame();
    float time = 0.0f;
    const float gravity = FALL_GRAVITY;
    for (;;) {
        const Vec3 now = pos();
        if (!(now.y > FALL_BOTTOM)) {
            gameObject().SetActive(false);
            co_return;
        }
        time += Engine::Get().DeltaTime();
        const float drop = speed * time + 0.5f * gravity * (2.0f * time) * (2.0f * time);
        setPos({now.x + side, now.y - drop, now.z});
        co_await NextFrame();
    }
}

}  // namespace mirabelto::game
