// Controller of the Common scene, loaded once at boot beside every other scene: the shared
// background, the cover, the loading indicator, the place where fades appear, and the one switch
// through which all touch input passes.
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/flow/AppSceneCommonBase.h"

namespace mirabelto {
class EventSystem;
}

namespace mirabelto::game {

class CommonMain;
class CommonLoading;

class AppSceneCommon : public AppSceneCommonBase {
    MIRABELTO_COMPONENT(AppSceneCommon)
  public:
    // The registered controller of the Common scene (only this class derives from the base).
    static AppSceneCommon* Instance() { return static_cast<AppSceneCommon*>(AppSceneCommonBase::Instance()); }

    std::string Tag() const override { return "AppSceneCommon"; }

    CommonMain* Main() const { return m_main.Get(); }
    CommonLoading* Loading() const { return m_loading.Get(); }
    // Shows (true) or hides (false) the "EventSystem" object: while hidden no touch reaches any
    // canvas of any loaded scene. No counting: the latest call decides, except that while a scene
    // move is under way input stays off until the move itself ends.
    void CollisionAll(bool enable_) override;
    void PlayLoading() override;
    void StopLoading() override;

  protected:
    void OnFrom(const SceneArgsPtr& args_) override { (void)args_; }
    Routine OnLoad() override;
    void OnStart() override {}

  private:
    Ref<CommonMain> m_main;
    Ref<CommonLoading> m_loading;
    Ref<EventSystem> m_uiEvent;
};

}  // namespace mirabelto::game
