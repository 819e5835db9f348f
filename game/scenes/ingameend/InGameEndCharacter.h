// One falling character of the end-of-round pile: the component on the template "Chara/CharaGrav",
// whose root carries the picture, the body and its outline. The code only places, shows and hides
// it; the physics world moves it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/app/InGameCharacterParam.h"

namespace mirabelto {
class SpriteRenderer;
}

namespace mirabelto::game {

class InGameEndCharacter final : public Behaviour {
    MIRABELTO_COMPONENT(InGameEndCharacter)
  public:
    static constexpr float START_HEIGHT = 1500;  // above the container, out of sight
    static constexpr float LOST_HEIGHT = -3000;  // below the container: fallen out of the world
    static constexpr const char* DRAW_LAYER = "Main";

    // The picture "Character/normal_{CharaId}", the draw layer, the start place; then hidden, so
    // its body waits out of the world. A missing picture leaves a body that is not drawn.
    void Setup(const InGameCharacterParam& param_);
    // Shows it: its body joins the world where it stands and starts to fall. Nothing once lost.
    void Active();
    // Hides it for good once it has fallen below LOST_HEIGHT (relative to its container).
    void DoUpdate(float deltaTime_);

    bool lost() const { return m_lost; }
    const InGameCharacterParam& param() const { return m_param; }
    SpriteRenderer* charaImg() const { return m_charaImg.Get(); }

    void Deserialize(FieldReader& fields_) override;

  private:
    Ref<SpriteRenderer> m_charaImg;
    Ref<GameObject> m_trans;  // the object that falls: the template's root unless it names another
    InGameCharacterParam m_param{0, 0, ""};  // nobody until Setup
    bool m_lost = false;
};

}  // namespace mirabelto::game
