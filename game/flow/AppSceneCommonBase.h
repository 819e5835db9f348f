// What the scene flow and the dialogs ask of the Common scene's controller (AppSceneCommon, with
// the other scenes above this folder): the one switch through which all touch input passes and the
// loading indicator. Its canvases are those of any scene controller; fades appear on its System
// canvas. The newest controller is Instance while it lives, as for every scene controller.
#pragma once

#include "game/flow/AppSceneSingleton.h"

namespace mirabelto::game {

class AppSceneCommonBase : public AppSceneSingleton<AppSceneCommonBase> {
  public:
    // Shows (true) or hides (false) the input of every loaded scene; see AppSceneCommon.
    virtual void CollisionAll(bool enable_) = 0;
    // Plays or stops the loading indicator, when the scene has one.
    virtual void PlayLoading() = 0;
    virtual void StopLoading() = 0;
};

}  // namespace mirabelto::game
