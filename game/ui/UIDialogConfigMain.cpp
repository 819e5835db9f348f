/*
 * Connects the settings controls to the stored volumes and the sound manager. OnAwake first puts
 * the stored volumes into the sliders and then attaches the handlers, which write back through
 * onVolumeSE and onVolumeBGM. A control absent from the layout is logged and skipped, while the
 * others keep working.
 */
#include "game/ui/UIDialogConfigMain.h"

#include "engine/scene/FieldReader.h"
#include "game/services/AppSaveManager.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {
namespace {
void clickPlay() {
    if (AppSoundManager* sound = AppSoundManager::Instance()) sound->ClickPlay();
}
}  // namespace

void UIDialogConfigMain::Deserialize(FieldReader& fields_) {
    UIDialog::Deserialize(fields_);
    fields_.Reference("m_btnCancel", m_btnCancel);
    fields_.Reference("m_sliderSE", m_sliderSE);
    fields_.Reference("m_sliderBGM", m_sliderBGM);
}

void UIDialogConfigMain::OnAwake() {
    AppSaveManager* save = AppSaveManager::Instance();
    if (required(m_btnCancel, "m_btnCancel")) {
        Ref<UIDialogConfigMain> self(this);
        m_btnCancel->AddListener([self] {
            clickPlay();
            // Checked here and again after the closing animation, as the dialog can be gone by
            // either time.
            if (!self) return;
            self->Out([self] {
                if (self && self->OnClickCancel) self->OnClickCancel();
            });
        });
    }
    if (required(m_sliderSE, "m_sliderSE")) {
        // With no save manager the slider keeps the value it has and still gets its handler.
        if (Slider* s = m_sliderSE->GetSlider(); s && save) s->SetValue(save->Sound().GetVolumeSE());
        m_sliderSE->OnDragEnd = [this](float value_) { onVolumeSE(value_); };
    }
    if (required(m_sliderBGM, "m_sliderBGM")) {
        if (save) m_sliderBGM->SetValue(save->Sound().GetVolumeBGM());
        // Added after the value is set, so setting it up stores nothing.
        auto before = std::move(m_sliderBGM->onValueChanged);
        m_sliderBGM->onValueChanged = [this, before = std::move(before)](float value_) {
            if (before) before(value_);
            onVolumeBGM(value_);
        };
    }
}

void UIDialogConfigMain::onVolumeSE(float value_) {
    if (AppSaveManager* save = AppSaveManager::Instance()) save->Sound().SetVolumeSE(value_);
    clickPlay();
}

void UIDialogConfigMain::onVolumeBGM(float value_) {
    if (AppSaveManager* save = AppSaveManager::Instance()) save->Sound().SetVolumeBGM(value_);
    // Runs after the new volume is stored; the music itself is given a fixed 1.0, not value_.
    if (AppSoundManager* sound = AppSoundManager::Instance())
        if (auto bgm = sound->GetBGM()) bgm->SetVolume(1.0f);
}

}  // namespace mirabelto::game
