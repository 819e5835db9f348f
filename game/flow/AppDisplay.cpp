/*
 * Runs in two passes over a scene's layer canvases. AdjustCanvas sets how each canvas scales, and
 * AdjustAnchor then reads that setting to work out how far the edge groups move, so it must come
 * second. Layers with no canvas are skipped.
 */
#include "game/flow/AppDisplay.h"

#include "engine/core/GameObject.h"
#include "engine/core/ReferenceSize.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Screen.h"
#include "game/app/SceneObjectExtensions.h"
#include "game/services/AppScreen.h"

namespace mirabelto::game {

void AppDisplay::AdjustCanvas(const AppScene& scene_) {
    for (AppScene::Layer layer : AppScene::Layers) changeCanvasResolution(scene_, layer);
}

void AppDisplay::AdjustAnchor(const AppScene& scene_) {
    for (AppScene::Layer layer : AppScene::Layers) changeAnchor(scene_, layer);
}

void AppDisplay::changeCanvasResolution(const AppScene& scene_, AppScene::Layer layer_) {
    GameObject* canvas = scene_.GetCanvas(layer_);
    if (!canvas) return;
    CanvasScaler* scaler = canvas->GetComponent<CanvasScaler>();
    if (!scaler) return;
    // 0 matches the width, letting the canvas height grow. On other screens the scaler keeps the
    // value it was loaded with.
    if (AppScreen::IsAspectOver()) scaler->SetMatchWidthOrHeight(0);
}

void AppDisplay::changeAnchor(const AppScene& scene_, AppScene::Layer layer_) {
    GameObject* canvas = scene_.GetCanvas(layer_);
    if (!canvas) return;
    float up = 0, down = 0;
    // Only a width-matched canvas has spare height to share out; otherwise both offsets stay 0 and
    // just the insets below apply.
    if (CanvasScaler* scaler = canvas->GetComponent<CanvasScaler>();
        scaler && scaler->matchWidthOrHeight() == 0) {
        const float extra = scaler->CanvasSizeFor(Screen::Current()).y - REFERENCE_CANVAS.y;
        up = extra * 0.5f;
        down = extra * -0.5f;
    }
    for (const char* name : {"Top", "Center", "Bottom"}) {
        GameObject* obj = SceneObjectExtensions::GetChildObject(canvas, name, false);
        if (!obj || !obj->rectTransform()) continue;
        RectTransform& rect = *obj->rectTransform();
        // The new position builds on the current one, so a second pass over the same scene would
        // shift the groups again.
        const Vec2 p = rect.anchoredPosition();
        const AppScreen::CanvasInfo info = AppScreen::Canvas();
        float y = p.y;
        // With 200 units of extra height, top 40 and bottom 30, Top moves by 100 - 40 = 60, Center
        // by 30 - 40 = -10 and Bottom by -100 + 30 = -70.
        if (name[0] == 'T')
            y = up + (p.y - info.top);
        else if (name[0] == 'C')
            y = p.y + info.bottom - info.top;
        else
            y = down + (p.y + info.bottom);
        rect.SetAnchoredPosition({p.x, y});
    }
}

}  // namespace mirabelto::game
