/*
 * Registers the component types with the engine's registry and keeps one program-wide copy of the
 * run's options. SetUpGame does both, and CurrentGameOptions then hands out that copy to whoever
 * asks.
 */
#include "game/app/GameSetup.h"

#include "engine/core/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/app/AppBoot.h"
#include "game/app/AppFadeManager.h"
#include "game/scenes/common/CommonLoadFailed.h"
#include "game/scenes/common/CommonLoading.h"
#include "game/scenes/common/CommonMain.h"
#include "game/ui/PageScrollRect.h"
#include "game/ui/SliderOnDragEnd.h"
#include "game/ui/SocialShare.h"
#include "game/ui/UIDialog.h"
#include "game/ui/UIDialogConfigMain.h"
#include "game/ui/UIDialogHelpMain.h"
#include "game/ui/UIDialogHowToMain.h"
#include "game/ui/UIDialogRetryMain.h"
#include "game/ui/UIScrollView.h"

namespace mirabelto::game {
namespace {
// Holds the defaults (autoplay empty, adsFill on, headless off) until SetUpGame assigns it. Each
// SetUpGame replaces the whole struct.
GameOptions g_options;
}

// Every component type that scene and template files may name.
void RegisterGameComponents(ComponentRegistry& registry_) {
    registry_.Register<AppBoot>();
    registry_.Register<AppFadeOn>();
    registry_.Register<AppFadeDefault>();
    registry_.Register<AppFadeChara>();
    registry_.Register<AppFadeRing>();
    registry_.Register<CommonMain>();
    registry_.Register<CommonLoading>();
    registry_.Register<CommonLoadFailed>();
    registry_.Register<UIDialog>();
    registry_.Register<UIDialogAds>();
    registry_.Register<UIDialogConfigMain>();
    registry_.Register<UIDialogHowToMain>();
    registry_.Register<UIDialogHelpMain>();
    registry_.Register<UIDialogRetryMain>();
    registry_.Register<UIDialogGalleryConfirmMain>();
    registry_.Register<SliderOnDragEnd>();
    registry_.Register<PageScrollRect>();
    registry_.Register<UIScrollView>();
    registry_.Register<SocialShare>();
}

void SetUpGame(Engine& engine_, const GameOptions& options_) {
    // Copied, so the caller's object need not outlive this call.
    g_options = options_;
    RegisterGameComponents(engine_.registry());
}

// Leaves the stored options as they are, so they still read the same after the engine is torn
// down.
void TearDownGame(Engine& engine_) {
    (void)engine_;
}

// The reference is to the stored copy itself: a later SetUpGame shows through it, so copy the
// struct to keep old values.
const GameOptions& CurrentGameOptions() {
    return g_options;
}

}  // namespace mirabelto::game
