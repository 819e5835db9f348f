/*
 * Turns a bare engine into this game. WireGame hands over the content roots and the borrowed
 * devices, installs the engine's own systems and ends in SetUpGame, which adds the component
 * types, the scene controllers and the optional systems that play or end a run by themselves.
 * SetUpGame also copies the options into one process-wide slot, so that code far from the caller
 * can read them through CurrentGameOptions. BootFinished keeps no state here and asks the scene
 * manager each time.
 */
#include "game/run/GameSetup.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Gyroscope.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Window.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/SceneFiles.h"
#include "engine/text/Localization.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdsOverlay.h"
#include "game/ads/AppAdsManager.h"
#include "game/flow/AppFadeManager.h"
#include "game/flow/AppSceneManager.h"
#include "game/run/AppBoot.h"
#include "game/run/AutoPlayer.h"
#include "game/run/UntilScene.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/scenes/common/CommonLoadFailed.h"
#include "game/scenes/common/CommonLoading.h"
#include "game/scenes/common/CommonMain.h"
#include "game/scenes/home/AppSceneHome.h"
#include "game/scenes/home/HomeGallery.h"
#include "game/scenes/home/HomeMain.h"
#include "game/scenes/ingame/AppSceneInGame.h"
#include "game/scenes/ingame/InGameAngry.h"
#include "game/scenes/ingame/InGameAssistChara.h"
#include "game/scenes/ingame/InGameCharacter.h"
#include "game/scenes/ingame/InGameCharacters.h"
#include "game/scenes/ingame/InGameMain.h"
#include "game/scenes/ingame/InGameStart.h"
#include "game/scenes/ingame/InGameUIMain.h"
#include "game/scenes/ingame/ShutterMain.h"
#include "game/scenes/ingameend/AppSceneInGameEnd.h"
#include "game/scenes/ingameend/InGameEndCharacter.h"
#include "game/scenes/ingameend/InGameEndCharacters.h"
#include "game/scenes/ingameend/InGameEndMain.h"
#include "game/scenes/ingameend/InGameEndUIMain.h"
#include "game/scenes/ingameprev/AppSceneInGamePrev.h"
#include "game/scenes/ingameprev/InGamePrevDialog.h"
#include "game/scenes/ingameprev/InGamePrevMain.h"
#include "game/scenes/ingameprev/InGamePrevTutorial.h"
#include "game/scenes/result/AppSceneResult.h"
#include "game/scenes/result/ResultMain.h"
#include "game/scenes/result/ResultScore.h"
#include "game/ui/PageScrollRect.h"
#include "game/ui/SliderOnDragEnd.h"
#include "game/ui/SocialShare.h"
#include "game/ui/UIDialog.h"
#include "game/ui/UIDialogConfigMain.h"
#include "game/ui/UIDialogHelpMain.h"
#include "game/ui/UIDialogHowToMain.h"
#include "game/ui/UIDialogQuitMain.h"
#include "game/ui/UIDialogRetryMain.h"
#include "game/ui/UILanguageButton.h"
#include "game/ui/UIScrollView.h"
#include "game/ui/UISliderStep.h"
#include "sdk/analytics/Analytics.h"

namespace mirabelto::game {
namespace {
// One copy for the whole process, not one per engine: the next SetUpGame overwrites it. Until the
// first one it holds the defaults, with no autoplay, no stop scene and ads filling.
GameOptions g_options;

// Gives every controller type the same function signature, so that one table can hold them all;
// the new component comes back as its AppScene base.
template <class T>
AppScene* addController(GameObject& obj_) {
    return obj_.AddComponent<T>();
}
}  // namespace

// Every component type that scene and template files may name.
void RegisterGameComponents(ComponentRegistry& registry_) {
    // The scene controllers are not in this list, because addController attaches them from code by
    // their type.
    registry_.Register<AppBoot>();
    registry_.Register<AppFadeOn>();
    registry_.Register<AppFadeDefault>();
    registry_.Register<AppFadeChara>();
    registry_.Register<AppFadeRing>();
    registry_.Register<CommonMain>();
    registry_.Register<CommonLoading>();
    registry_.Register<CommonLoadFailed>();
    registry_.Register<HomeMain>();
    registry_.Register<HomeGallery>();
    registry_.Register<InGamePrevMain>();
    registry_.Register<InGamePrevTutorial>();
    registry_.Register<InGamePrevDialog>();
    registry_.Register<InGameCharacter>();
    registry_.Register<InGameCharacters>();
    registry_.Register<InGameStart>();
    registry_.Register<ShutterMain>();
    registry_.Register<InGameAssistChara>();
    registry_.Register<InGameAngry>();
    registry_.Register<InGameMain>();
    registry_.Register<InGameUIMain>();
    registry_.Register<InGameEndCharacters>();
    registry_.Register<InGameEndCharacter>();
    registry_.Register<InGameEndMain>();
    registry_.Register<InGameEndUIMain>();
    registry_.Register<ResultMain>();
    registry_.Register<ResultScore>();
    registry_.Register<UIDialog>();
    registry_.Register<UIDialogAds>();
    registry_.Register<AppAdsManager>();
    registry_.Register<AdsOverlay>();
    registry_.Register<UIDialogConfigMain>();
    registry_.Register<UIDialogHowToMain>();
    registry_.Register<UIDialogHelpMain>();
    registry_.Register<UIDialogRetryMain>();
    registry_.Register<UIDialogGalleryConfirmMain>();
    registry_.Register<UIDialogQuitMain>();
    registry_.Register<SliderOnDragEnd>();
    registry_.Register<UISliderStep>();
    registry_.Register<UILanguageButton>();
    registry_.Register<PageScrollRect>();
    registry_.Register<UIScrollView>();
    registry_.Register<SocialShare>();
}

// The controller the scene manager creates for each scene type; Boot and Info have none.
void RegisterSceneControllers() {
    using ST = AppScene::SceneType;
    // The entries are functions, not controllers: nothing is created here, and a controller comes
    // into being only when its function is called with the object that is to carry it.
    AppSceneManager::SetControllers({{ST::Common, &addController<AppSceneCommon>},
                                     {ST::Home, &addController<AppSceneHome>},
                                     {ST::InGamePrev, &addController<AppSceneInGamePrev>},
                                     {ST::InGame, &addController<AppSceneInGame>},
                                     {ST::InGameEnd, &addController<AppSceneInGameEnd>},
                                     {ST::Result, &addController<AppSceneResult>}});
}

void WireGame(Engine& engine_, const std::vector<std::string>& contentRoots_, const GameDevices& devices_,
              const GameOptions& options_) {
    engine_.assets().SetRoots(contentRoots_);
    UseSceneFiles(engine_);
    InstallLocalization(engine_, contentRoots_);
    // A device the caller did not fill in is null by the defaults of GameDevices and is passed on
    // as such, so code that asks for a service has to be ready for none.
    engine_.SetService<Screen>(devices_.screen);
    engine_.SetService<RenderDevice>(devices_.renderer);
    engine_.SetService<AudioDevice>(devices_.audio);
    engine_.SetService<PreferenceStore>(devices_.prefs);
    engine_.SetService<LinkOpener>(devices_.links);
    engine_.SetService<Clipboard>(devices_.clipboard);
    engine_.SetService<sdk::analytics::Analytics>(devices_.analytics);
    RegisterEngineComponents(engine_.registry());
    InstallUi(engine_);
    InstallAnimation(engine_);
    InstallPhysics(engine_);
    InstallGyroscope(engine_);
    // Stays last, because the autoplayer it may install needs the UI to be there already.
    SetUpGame(engine_, options_);
}

void SetUpGame(Engine& engine_, const GameOptions& options_) {
    // Copied before anything else, so that whatever is set up below can already read this run's
    // options through CurrentGameOptions.
    g_options = options_;
    RegisterGameComponents(engine_.registry());
    RegisterSceneControllers();
    // The test is whether a mode was parsed, not which one it is. The empty default parses to
    // nothing, so a run without --autoplay gets no autoplayer.
    if (const auto mode = AutoPlayer::ParseMode(options_.autoplay)) InstallAutoPlayer(engine_, *mode);
    // An empty text matches no scene name, so the run then has no stop of its own. InGame+12.5
    // gives a system that waits for InGame to stand 12.5 seconds.
    if (const auto until = UntilScene::Parse(options_.untilScene))
        engine_.AddSystem(std::make_unique<UntilScene>(*until));
}

// The reference stays valid, but what it shows changes with the next SetUpGame; take a copy to
// hold on to the values of one run.
const GameOptions& CurrentGameOptions() {
    return g_options;
}

// The manager and the current scene are tested for null before they are used, and a missing one
// counts as not finished. Nothing is remembered, so the answer turns false again during every
// later scene move; a caller that cares only about the end of boot must note the first true
// itself.
bool BootFinished() {
    const AppSceneManager* manager = AppSceneManager::Instance();
    return manager && !manager->Moving() && manager->CurrentScene() &&
           manager->CurrentScene()->sceneType != AppScene::SceneType::Boot;
}

}  // namespace mirabelto::game
