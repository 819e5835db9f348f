// A dialog with a retry button (the round again at the set level) and a retire button (home). It
// does not close itself: the scene move takes it away with its scene.
#pragma once

#include "engine/ui/Button.h"
#include "game/app/AppGame.h"
#include "game/ui/UIDialog.h"

namespace mirabelto::game {

class UIDialogRetryMain final : public UIDialogAds {
    MIRABELTO_COMPONENT(UIDialogRetryMain)
  public:
    // Stores the level to retry at; returns the dialog so that In can follow: Level(l).In().
    UIDialogRetryMain& Level(AppGame::Level level_) {
        m_level = level_;
        return *this;
    }
    AppGame::Level level() const { return m_level; }
    void Deserialize(FieldReader& fields_) override;

  protected:
    void OnAwake() override;

  private:
    Ref<Button> m_btnRetry, m_btnRetire;
    AppGame::Level m_level = AppGame::Level::Easy;
};

// A confirmation dialog with nothing of its own beyond opening and closing.
class UIDialogGalleryConfirmMain final : public UIDialogAds {
    MIRABELTO_COMPONENT(UIDialogGalleryConfirmMain)
};

}  // namespace mirabelto::game
