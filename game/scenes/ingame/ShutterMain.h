// The shutter that covers the screen when a round ends ("In") and uncovers the next screen
// ("Out"). The component is on the shutter object itself; m_anim is its Animator (template field
// "m_anim"). In and Out show the shutter first, since a hidden object plays nothing.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto {
class Animator;
}

namespace mirabelto::game {

class ShutterMain final : public Behaviour {
    MIRABELTO_COMPONENT(ShutterMain)
  public:
    static constexpr const char* STATE_IN = "In";
    static constexpr const char* STATE_OUT = "Out";

    // Shows (true) or hides (false) the shutter object.
    void Active(bool true_);
    // Shows the shutter and closes it; act_ runs once the state has played through.
    void In(std::function<void()> act_);
    // Shows the shutter and opens it; act_ runs once the state has played through.
    void Out(std::function<void()> act_);

    void Deserialize(FieldReader& fields_) override;

  private:
    void anim(const std::string& state_, std::function<void()> act_);

    Ref<Animator> m_anim;
};

}  // namespace mirabelto::game
