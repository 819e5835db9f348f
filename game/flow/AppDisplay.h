// Fits each scene's four layer canvases to the screen as the scene manager loads it: on screens
// taller than the reference every canvas matches the reference width, and after the scene has built
// its screens the children named "Top", "Center" and "Bottom" keep to the edges of the taller canvas.
#pragma once

#include "game/flow/AppScene.h"

namespace mirabelto::game {

class AppDisplay {
  public:
    void AdjustCanvas(const AppScene& scene_);
    void AdjustAnchor(const AppScene& scene_);

  private:
    void changeCanvasResolution(const AppScene& scene_, AppScene::Layer layer_);
    void changeAnchor(const AppScene& scene_, AppScene::Layer layer_);
};

}  // namespace mirabelto::game
