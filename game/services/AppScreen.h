// Measures the screen once at start-up: its aspect ratio, whether it is taller than the reference
// screen (REFERENCE_SIZE), and the usable canvas with its top and bottom insets.
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/ReferenceSize.h"
#include "game/app/MonoSingleton.h"

namespace mirabelto::game {

class AppScreen : public MonoSingleton<AppScreen> {
    MIRABELTO_COMPONENT(AppScreen)
  public:
    static constexpr int DEFAULT_WIDTH = REFERENCE_SIZE.w;
    static constexpr int DEFAULT_HEIGHT = REFERENCE_SIZE.h;
    static constexpr int IPHONEX_WIDTH = 1125;
    static constexpr int IPHONEX_HEIGHT = 2436;

    struct CanvasInfo {
        CanvasInfo(float w_, float h_, float top_, float bottom_)
            : w(w_), h(h_), top(top_), bottom(bottom_) {}
        float w;       // usable width in screen pixels
        float h;       // usable height in screen pixels
        float top;     // top inset in reference-canvas units
        float bottom;  // bottom inset in reference-canvas units
    };

    static int ScreenW();
    static int ScreenH();
    static float AspectDefault();
    static float AspectScreen();
    static bool IsAspectOver();
    // The registered instance's info; without one, the fallback layout computed afresh.
    static CanvasInfo Canvas();
    // Rounds to `place_` decimals in single precision, halfway cases to the even neighbour.
    static float getDecimel(float number_, int place_);

  protected:
    void OnAwake() override;

  private:
    static CanvasInfo fallback();
    CanvasInfo m_canvas{0, 0, 0, 0};
};

}  // namespace mirabelto::game
