// One character object of the line, the component on the template "Chara/Chara": its picture, its
// belt and the ground shadow under its feet (a picture of its own: the characters' pictures carry
// none, as they also tumble into the end-of-round pile), the slot it stands in, its step from slot
// to slot and its exits.
//
// Slots (0 = the front): scale s(i) = 0.35 - 0.038 i; position (0, Y(i), i - 10) in the line's
// container with Y(0) = 0 and Y(i) = Y(i-1) + s(i-1) H 0.35, H the template's rect height; all in
// single precision. The depth orders the drawing (smaller in front); a leaving character is at
// -20, before everything. Slot 7 is the spot behind the line where a newcomer appears.
//
// A step (MovedPosition, then UpdateMove every frame) is linear over 0.1 s of frame time; a step
// begun before the last one ended first jumps to the last target. Bye() is the right-call exit:
// the belt goes, and a routine on this object lets it fall sideways (men to the right, everyone
// else to the left, 7 units a frame) until it is below -1000, then deactivates it. ByeQuick() is the
// wrong-call exit: the belt goes and the object is deactivated at once. The shadow goes
// with the belt: a falling character is off the ground. Nothing here plays a sound.
//
// Objects are reused: an inactive one is free and Rebirth brings it back as someone new.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/app/InGameCharacterParam.h"

namespace mirabelto {
class GameObject;
class RectTransform;
class SpriteAtlas;
class SpriteRenderer;
}  // namespace mirabelto

namespace mirabelto::game {

class InGameCharacter : public Behaviour {
    MIRABELTO_COMPONENT(InGameCharacter)
  public:
    // The values of InGameCharacterParam::Sex. Only Male is ever tested for.
    enum class Sex : int { Male = 1, Female = 2 };

    static constexpr const char* PREFAB = "Chara/Chara";
    static constexpr int SLOT_BEHIND = 7;
    static constexpr float DEPTH_LEAVING = -20.0f;
    static constexpr float FALL_BOTTOM = -1000.0f;
    static constexpr float FALL_SIDE = 7.0f;    // units per frame
    static constexpr float FALL_SPEED = 60.0f;  // units per second
    static constexpr float FALL_GRAVITY = 9.806f;
    static constexpr float STEP_RATE = 10.0f;  // a step lasts 1 / STEP_RATE seconds

    // The slot table for a rect height of height_ (idx_ from 0 to SLOT_BEHIND).
    static float SlotScale(int idx_);
    static Vec3 SlotPosition(int idx_, float height_);

    // A new object from the template under parent_ (the root without one), set up as param_ and
    // active. nullptr when the template is missing or lacks this component (logged).
    static InGameCharacter* Create(const InGameCharacterParam& param_,
                                   std::shared_ptr<const SpriteAtlas> atlas_, GameObject* parent_);
    // Sets the character up as param_ and activates its object.
    void Rebirth(const InGameCharacterParam& param_);

    // Into slot idx_ at once (position and scale).
    void Position(int idx_);
    // Begins a step into slot idx_.
    void MovedPosition(int idx_);
    // Advances the step by deltaTime_ seconds; nothing once the character stands on its target.
    void UpdateMove(float deltaTime_);

    void Bye();
    void ByeQuick();

    const InGameCharacterParam& Param() const { return m_param; }
    // The object is active: standing in line, being judged or falling. A free object is not.
    bool IsAlive() const;
    bool IsOjisan() const { return m_param.Sex() == int(Sex::Male); }
    // The rect height H that spaces the slots (0 when the object has no rect).
    float Height() const;

    SpriteRenderer* CharaImg() const { return m_charaImg.Get(); }
    SpriteRenderer* BeltImg() const { return m_beltImg.Get(); }
    SpriteRenderer* ShadowImg() const { return m_shadowImg.Get(); }

    void Deserialize(FieldReader& fields_) override;

  private:
    void setup(const InGameCharacterParam& param_);
    // Belt and shadow on (standing in line) or off (leaving).
    void standing(bool on_);
    Routine fall();
    RectTransform* trans() const;
    Vec3 pos() const;
    void setPos(Vec3 pos_);
    void setScale(float scale_);

    Ref<SpriteRenderer> m_charaImg;
    Ref<SpriteRenderer> m_beltImg;
    Ref<SpriteRenderer> m_shadowImg;
    std::shared_ptr<const SpriteAtlas> m_atlas;
    InGameCharacterParam m_param{0, int(Sex::Female), ""};
    Vec3 m_movedPosPrev;
    Vec3 m_movedPos;
    float m_movePosYTime = 0;
    float m_movedScalePrev = 0;
    float m_movedScale = 0;
};

}  // namespace mirabelto::game
