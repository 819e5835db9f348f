// The loading indicator on the Common scene's System canvas: hidden, or shown with its "Normal"
// state looping.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto {
class Animator;
}

namespace mirabelto::game {

class CommonLoading : public Behaviour {
    MIRABELTO_COMPONENT(CommonLoading)
  public:
    void SetUp();
    // Shows the indicator and (re)starts the forward loop of "Normal".
    void Play();
    // Ends the loop and hides the indicator; does nothing while it is hidden.
    void Stop();
    void Deserialize(FieldReader& fields_) override;

  private:
    Ref<Animator> m_anim;
};

}  // namespace mirabelto::game
