/*
 * Keeps the shared background switched off until the first SetImg, which turns it on and swaps its
 * sprite; without an image reference both SetUp and SetImg do nothing.
 */
#include "game/scenes/common/CommonMain.h"

#include "engine/scene/FieldReader.h"
#include "engine/ui/Image.h"
#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

void CommonMain::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_img", m_img);
}

void CommonMain::SetUp() {
    if (Image* img = m_img.Get()) img->SetEnabled(false);
}

void CommonMain::SetImg(const std::string& imgPath_) {
    Image* img = m_img.Get();
    if (!img) return;
    img->SetEnabled(true);
    img->SetSprite(AppResourceManager::LoadImg(imgPath_));
}

}  // namespace mirabelto::game
