#include "game/scenes/home/AppSceneHome.h"

#include "engine/core/GameObject.h"
#include "game/app/App.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/scenes/common/CommonMain.h"
#include "game/scenes/home/HomeGallery.h"
#include "game/scenes/home/HomeMain.h"
#include "game/services/AppSoundManager.h"
#include "game/ui/UIDialogRetryMain.h"

namespace mirabelto::game {
namespace {
template <class T>
T* dialogOf(GameObject* screen_) {
    return screen_ ? screen_->GetComponent<T>() : nullptr;
}
}  // namespace

void AppSceneHome::OnFrom(const SceneArgsPtr&) {}

Routine AppSceneHome::OnLoad() {
    // The shared background stays behind every scene from the first visit of Home on.
    if (AppSceneCommon* common = AppSceneCommon::Instance(); common && common->Main())
        common->Main()->SetImg("Background/DeviceWall");
    GameObject* screen = CreateScreen("Home/HomeMain", Layer::Main);
    m_main = screen ? screen->GetComponent<HomeMain>() : nullptr;
    if (HomeMain* main = m_main.Get())
        main->OnAwake();
    else if (screen)
        App::Log("[Home/HomeMain] has no HomeMain: the title screen has no start button", "ff0000");
    // Over the title screen, in the order they stack: the confirmation opens over the gallery.
    auto* config = dialogOf<UIDialog>(CreateScreen("Dialog/DialogConfig", Layer::UI));
    auto* howTo = dialogOf<UIDialog>(CreateScreen("Dialog/DialogHowTo", Layer::UI));
    auto* gallery = dialogOf<HomeGallery>(CreateScreen("Home/HomeGallery", Layer::UI));
    auto* confirm =
        dialogOf<UIDialogGalleryConfirmMain>(CreateScreen("Dialog/DialogGalleryConfirm", Layer::UI));
    if (gallery) gallery->SetConfirm(confirm);
    auto* quit = dialogOf<UIDialog>(CreateScreen("Dialog/DialogQuit", Layer::UI));
    if (HomeMain* main = m_main.Get()) {
        main->SetDialogs(config, howTo, gallery);
        main->SetQuitDialog(quit);
    }
    // The title music; asking for the track that already plays (coming back from the pre-game
    // screen) leaves it playing.
    if (AppSoundManager* sound = AppSoundManager::Instance()) {
        auto bgm = sound->GetBGM(AppSoundBGM::HOME);
        bgm->Loop(true);
        bgm->Play(1.0f);
    }
    co_await NextFrame();
}

void AppSceneHome::OnStart() {
    if (HomeMain* main = m_main.Get()) main->OnStart();
}

}  // namespace mirabelto::game
