// The 3-2-1 countdown before play: a panel (m_frame) with the digit (m_number), driven by the
// "In" state of m_anim. The component sits on the Animator's object, which stays active; the panel
// is a child that shows from the "Three" event to the "End" event only. The clip's events call
// the hooks Three, Two, One and End, in that order; nothing else does.
// Template fields: "m_frame" (node), "m_anim" (node with an Animator), "m_number" (node with a Text).
#pragma once

#include <functional>
#include <string>

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto {
class Animator;
class Text;
}  // namespace mirabelto

namespace mirabelto::game {

class InGameStart final : public Behaviour, public AnimationEventReceiver {
    MIRABELTO_COMPONENT(InGameStart)
  public:
    static constexpr const char* STATE_IN = "In";

    // Hides the panel.
    void Setup();
    // Plays "In" once; end_ runs once it has played through (at once without an animator).
    void Play(std::function<void()> end_);

    void Deserialize(FieldReader& fields_) override;
    bool OnAnimationEvent(const std::string& name_) override;

    GameObject* frame() const { return m_frame.Get(); }
    Text* number() const { return m_number.Get(); }

  protected:
    // Shows the panel, "Voice_CountDown3", digit "3".
    void Three();
    // "Voice_CountDown2", digit "2".
    void Two();
    // "Voice_CountDown1", digit "1".
    void One();
    // "Voice_Start", hides the panel.
    void End();

  private:
    void setNumber(const char* text_);

    Ref<GameObject> m_frame;
    Ref<Animator> m_anim;
    Ref<Text> m_number;
    Ref<GameObject> m_go;  // the "GO!" badge shown as the countdown ends; optional
};

}  // namespace mirabelto::game
