/*
 * Keeps one character hidden above its container until Active releases it, then watches its height
 * on each update. m_lost is a one-way latch between the two: once it is set, Active no longer
 * shows the object.
 */
#include "game/scenes/ingameend/InGameEndCharacter.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/FieldReader.h"
#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

void InGameEndCharacter::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_charaImg", m_charaImg);
    fields_.Reference("m_trans", m_trans);
}

void InGameEndCharacter::Setup(const InGameCharacterParam& param_) {
    m_param = param_;
    if (SpriteRenderer* img = m_charaImg.Get()) {
        img->SetSprite(AppResourceManager::LoadImg("Character/normal_" + std::to_string(param_.CharaId())));
        img->SetSortingLayer(DRAW_LAYER);
    }
    GameObject& self = m_trans ? *m_trans : gameObject();
    self.transform().SetLocalPosition({0, START_HEIGHT, 0});
    self.SetActive(false);
}

void InGameEndCharacter::Active() {
    if (m_lost) return;
    (m_trans ? *m_trans : gameObject()).SetActive(true);
}

void InGameEndCharacter::DoUpdate(float deltaTime_) {
    (void)deltaTime_;
    GameObject& self = m_trans ? *m_trans : gameObject();
    // A character still waiting for its drop is inactive and skipped here, so it cannot be marked
    // lost early.
    if (m_lost || !self.activeSelf()) return;
    // At exactly -3000 it stays; at -3000.5 it is lost.
    if (self.transform().localPosition().y >= LOST_HEIGHT) return;
    m_lost = true;
    self.SetActive(false);
}

}  // namespace mirabelto::game
