/*
 * Works out the canvas size and its top and bottom insets from the screen size. OnAwake stores the
 * result and Canvas hands it out; while there is no instance, Canvas computes a fallback on each
 * call instead. Insets are scaled to DEFAULT_HEIGHT, while width and height stay in screen units.
 */
#include "game/services/AppScreen.h"

#include <cfenv>
#include <cmath>
#include <sstream>

#include "engine/ui/Screen.h"
#include "game/app/App.h"

namespace mirabelto::game {
namespace {
template <class... T>
std::string text(const T&... parts_) {
    std::ostringstream s;
    (s << ... << parts_);
    return s.str();
}
}  // namespace

int AppScreen::ScreenW() {
    return Screen::Current().w;
}
int AppScreen::ScreenH() {
    return Screen::Current().h;
}

float AppScreen::getDecimel(float number_, int place_) {
    // With place_ 2, 2.1653 becomes 216.53, then 217, then 2.17.
    const float p = std::pow(10.0f, float(place_));
    const float x = number_ * p;
    // nearbyint follows the default rounding mode, which rounds halfway cases to even.
    const float rounded = std::nearbyint(x);
    return rounded / p;
}

float AppScreen::AspectDefault() {
    // 1.775 scales to 177.5, a halfway case that goes to the even 178, so the result is 1.78.
    return getDecimel(1.775f, 2);
}

float AppScreen::AspectScreen() {
    const float ratio = float(ScreenH()) / float(ScreenW());
    return getDecimel(ratio, 2);
}

bool AppScreen::IsAspectOver() {
    // Both sides are rounded first, so a 1080 x 1920 screen (1.7778, rounded to 1.78) is not over,
    // while 1125 x 2436 (2.17) is.
    return AspectDefault() < AspectScreen();
}

AppScreen::CanvasInfo AppScreen::Canvas() {
    if (AppScreen* s = Instance()) return s->m_canvas;
    return fallback();
}

AppScreen::CanvasInfo AppScreen::fallback() {
    const int sw = ScreenW(), sh = ScreenH();
    CanvasInfo info(float(sw), float(sh), 0, 0);
    if (!IsAspectOver()) return info;
    // Simulate the reference tall phone: its insets scaled to this screen's height.
    const double k = double(sh) / IPHONEX_HEIGHT;
    const double height = sh - 132 * k - 102 * k;
    const double y = 102 * k;
    App::Log(text("height:", height, " y:", y));
    // sh cancels out: apart from rounding, the inset is 132 * DEFAULT_HEIGHT / IPHONEX_HEIGHT on
    // every screen that gets this far.
    info.top = float(132 * k * (double(DEFAULT_HEIGHT) / sh));
    info.bottom = float(102 * k * (double(DEFAULT_HEIGHT) / sh));
    return info;
}

void AppScreen::OnAwake() {
    const int sw = ScreenW(), sh = ScreenH();
    App::Log(text("[screenW:", sw, " screenH:", sh, "][Screen.W:", sw, " Screen.H:", sh, "]"));
    App::Log(text("[", AspectDefault(), " < ", AspectScreen(), "]"));
    m_canvas = CanvasInfo(float(sw), float(sh), 0, 0);
    // The safe rectangle is the whole screen on this platform.
    const float x = 0, y = 0, width = float(sw), height = float(sh);
    App::Log(text("safeArea[", x, " : ", y, "]"));
    // A bottom inset of 0 keeps the full-screen canvas stored above, with no insets.
    if (!(y > 0)) return;
    const double s = double(DEFAULT_HEIGHT) / sh;
    const double t = sh - height - y;
    App::Log(text(s, " = ", DEFAULT_HEIGHT, " / ", sh));
    App::Log(text(t, " = ", sh, " - ", height, " - ", y));
    m_canvas = CanvasInfo(width, height, float(s * t), float(s * y));
    App::Log(text("[top:", m_canvas.top, " bottom:", m_canvas.bottom, "]"));
}

}  // namespace mirabelto::game
