// Moves the game between scenes. Owns the scene table, loads engine scenes beside the loaded ones,
// creates each scene's controller under its own object, hands it the arguments, runs its loading
// and unloading steps, unloads the scene that was left and starts the new one. All input is off
// from the moment a move is requested until the new scene starts. One move at a time: a Next
// requested while a move is under way is refused with a log line.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Ref.h"
#include "game/app/MonoSingleton.h"
#include "game/app/SceneArgs.h"
#include "game/flow/AppFadeManager.h"
#include "game/flow/AppScene.h"

namespace mirabelto {
class Scene;
}

namespace mirabelto::game {

class AppDisplay;

class AppSceneManager : public MonoSingleton<AppSceneManager> {
    MIRABELTO_COMPONENT(AppSceneManager)
  public:
    using SceneType = AppScene::SceneType;
    using FadeType = AppFadeManager::FadeType;

    class SceneMove {
      public:
        SceneType sceneType = SceneType::None;
        std::optional<std::map<std::string, FadeType>> from;
        std::optional<std::map<std::string, FadeType>> to;
        Ref<AppScene> appScene;
        SceneArgsPtr args;
        bool isLoading = false;

        void onFrom() {
            if (AppScene* s = appScene.Get()) s->onFrom(args);
        }
    };

    AppSceneManager();
    ~AppSceneManager() override;

    // Makes the controller of a scene on its object. The scenes sit above this manager, so the
    // game's wiring hands over the table (SetUpGame); a type without an entry (Boot, Info) has no
    // controller.
    using ControllerFactory = AppScene* (*)(GameObject& obj_);
    static void SetControllers(std::map<SceneType, ControllerFactory> controllers_);

    void Next(SceneType sceneType_, SceneArgsPtr args_ = nullptr);
    void Add(SceneType sceneType_, std::function<void()> result_);
    void Remove(SceneType sceneType_, std::function<void()> result_);
    void OnSceneLoaded(Scene& scene_);
    void OnActiveSceneChanged(Scene* prevScene_, Scene* nextScene_);

    // Read access for tests and tools.
    const SceneMove* CurrentScene() const { return m_nextScene; }
    const SceneMove* PreviousScene() const { return m_prevScene; }
    const SceneMove* Entry(SceneType sceneType_) const;
    bool Moving() const { return m_moving; }

  protected:
    void OnAwake() override;
    void OnDestroy() override;
    void LateUpdate() override;

  private:
    SceneMove* getScene(SceneType sceneType_);
    void fadeOut(std::function<void()> next_);
    void fadeIn(std::function<void()> start_);
    void next();
    void startApp();
    void loadingPlay();
    void loadingStop();
    Routine sceneChange();
    Routine sceneAdd(SceneMove* entry_, std::function<void()> result_);
    Routine sceneRemove(SceneMove* entry_, std::function<void()> result_);
    Routine loadScene();
    Routine loadApp(SceneMove* entry_, std::function<void()> onLoaded_);
    Routine unloadApp(SceneMove* entry_);
    Routine unloadScene(SceneMove* entry_);
    Routine waitAsync(AsyncOperation op_);
    AppScene* createController(GameObject& obj_, SceneType sceneType_);

    std::map<SceneType, std::unique_ptr<SceneMove>> m_sceneDic;
    SceneMove* m_nextScene = nullptr;
    SceneMove* m_prevScene = nullptr;
    Ref<AppFadeManager> m_appFade;
    std::unique_ptr<AppDisplay> m_display;
    bool m_moving = false;
    std::string m_stopDrawing;  // the old scene whose canvases stop drawing once the new one shows
    static inline std::map<SceneType, ControllerFactory> m_controllers;
};

}  // namespace mirabelto::game
