/*
 * Turns the two answers into actions: yes passes a quit request to the engine and leaves the
 * dialog open, while no only closes the dialog.
 */
#include "game/ui/UIDialogQuitMain.h"

#include "engine/core/Engine.h"
#include "engine/scene/FieldReader.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {
namespace {
void clickPlay() {
    if (AppSoundManager* sound = AppSoundManager::Instance()) sound->ClickPlay();
}
}  // namespace

void UIDialogQuitMain::Deserialize(FieldReader& fields_) {
    UIDialog::Deserialize(fields_);
    fields_.Reference("m_btnYes", m_btnYes);
    fields_.Reference("m_btnNo", m_btnNo);
}

void UIDialogQuitMain::OnAwake() {
    // The no listener holds this Ref and tests it on the click, before it touches the dialog.
    Ref<UIDialogQuitMain> self(this);
    if (required(m_btnYes, "m_btnYes"))
        m_btnYes->AddListener([] {
            clickPlay();
            Engine::Get().RequestQuit();
        });
    if (required(m_btnNo, "m_btnNo"))
        m_btnNo->AddListener([self] {
            clickPlay();
            if (UIDialogQuitMain* d = self.Get()) d->Out();
        });
}

}  // namespace mirabelto::game
