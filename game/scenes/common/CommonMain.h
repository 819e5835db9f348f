// The background behind every screen, on the Common scene's BG canvas.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto {
class Image;
}

namespace mirabelto::game {

class CommonMain : public Behaviour {
    MIRABELTO_COMPONENT(CommonMain)
  public:
    // Disables the background image: nothing is drawn until SetImg.
    void SetUp();
    // Enables the image and shows the sprite "Sprite/Img/" + imgPath_ (a missing one leaves the
    // image enabled with no picture).
    void SetImg(const std::string& imgPath_);
    Image* Img() const { return m_img.Get(); }
    void Deserialize(FieldReader& fields_) override;

  private:
    Ref<Image> m_img;
};

}  // namespace mirabelto::game
