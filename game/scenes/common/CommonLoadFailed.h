// A notice that loading failed: shown by Play, it takes one tap, runs OnTouch once and hides.
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto {
class Image;
}

namespace mirabelto::game {

class CommonLoadFailed : public Behaviour {
    MIRABELTO_COMPONENT(CommonLoadFailed)
  public:
    std::function<void()> OnTouch;

    void SetUp();
    void Play();
    void Deserialize(FieldReader& fields_) override;

  private:
    Ref<Image> m_img;
};

}  // namespace mirabelto::game
