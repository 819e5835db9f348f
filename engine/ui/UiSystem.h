// UI input and drawing, installed once per Engine with InstallUi.
//
// Input: pointer events from the platform (viewport pixels, y-down) are hit-tested from the front
// canvas to the back (reverse drawing order); in a canvas whose GraphicRaycaster is active and
// enabled, the topmost graphic (last in hierarchy order) with raycastTarget whose rectangle holds
// the point is hit, and each event goes to the first object up the hierarchy from it that handles
// that event (PointerHandlers.h). One pointer at a time: a second press while one is held is
// ignored. A drag begins once the pointer has moved DRAG_THRESHOLD pixels from the press; an
// object that takes the drag cancels the click of another one. While no EventSystem is active
// every pointer event is dropped, and a press in progress ends (pointer up and end of drag to its
// handlers, no click). Overlay canvases (Canvas.h) are the exception: they take presses while no
// EventSystem is active, and while a modal overlay is up nothing below it gets any.
//
// Drawing: OnRender draws the frame through the RenderDevice service (nothing without one); see
// SceneRenderer for the order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/render/PictureScale.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/SceneRenderer.h"

namespace mirabelto {

class Canvas;
class Graphic;

class UiSystem final : public EngineSystem {
  public:
    static constexpr float DRAG_THRESHOLD = 10.0f;  // viewport pixels

    struct Hit {
        GameObject* object = nullptr;
        Graphic* graphic = nullptr;
        Canvas* canvas = nullptr;
        Vec2 canvasPoint;
    };

    bool OnInput(const InputEvent& event_) override;
    void OnLateFrame() override;
    void OnRender() override;

    // --- pointer, in viewport pixels (y-down); what OnInput does with pointer events ---
    // true when the press landed on a graphic.
    bool PointerDown(Vec2 screen_);
    void PointerMove(Vec2 screen_);
    void PointerUp(Vec2 screen_);
    bool pointerHeld() const { return m_press.held; }
    // Whether pointer input is delivered at all (an EventSystem is active and enabled).
    bool inputEnabled() const;
    // The graphic a press at that point would hit (regardless of the EventSystem; only overlays
    // while a modal overlay is up).
    std::optional<Hit> HitTest(Vec2 screen_);

    // Pointer down and up at the centre of the first active object of that name, through the same
    // hit-testing as a real tap (so whatever covers it, or an input lock, takes effect). true when
    // the press reached the object (the hit graphic was the object or under it).
    bool PressObject(const std::string& name_);
    bool PressObject(GameObject& target_);
    // The centre of the object in viewport pixels: its rectangle's centre inside a canvas, else its
    // sprite's centre or its position, placed as sprite displays are (SceneRenderer). Nothing for
    // an inactive object.
    std::optional<Vec2> ScreenPointOf(const GameObject& object_) const;
    // Canvas units <-> viewport pixels, for `canvas_` or (nullptr) the world view, whose units are
    // those of the reference canvas; replays give their points in these units.
    Vec2 CanvasToScreen(Vec2 canvasPoint_, const Canvas* canvas_ = nullptr) const;
    Vec2 ScreenToCanvas(Vec2 screenPoint_, const Canvas* canvas_ = nullptr) const;

    SceneRenderer& renderer() { return m_renderer; }
    // Shorthands for the renderer's draw layers and world view.
    void SetSortingLayers(std::vector<std::string> layers_) {
        m_renderer.SetSortingLayers(std::move(layers_));
    }
    void SetWorldView(Vec2 reference_, float match_) { m_renderer.SetWorldView(reference_, match_); }

  private:
    friend UiSystem& InstallUi(Engine& engine_);
    struct Press {
        bool held = false;
        bool dragging = false;
        bool eligibleForClick = false;
        Vec2 pressScreen, lastScreen;
        Vec2 pressCanvas, lastCanvas;
        Vec2 lastDelta;  // canvas movement of the last move step: what a release reports
        Ref<Canvas> canvas;
        bool overlay = false;  // pressed on an overlay canvas: the game's input lock does not end it
        Ref<GameObject> hit, upTarget, clickTarget, dragTarget;
    };
    // Game canvases may take input: an EventSystem is active and no modal overlay is up.
    bool gameInput() const;
    bool pressAllowed() const;
    std::optional<Hit> hitTest(Vec2 screen_, bool overlaysOnly_);
    PointerEventData eventData(Vec2 screen_);
    void cancelPress();
    void refreshCanvases();

    // Follows the screen before anything is loaded or drawn for a frame.
    void followScreen();
    void preparePictures();

    SceneRenderer m_renderer;
    Press m_press;
    PictureScale m_pictures;  // the engine's PictureScale service
};

// Adds the UiSystem to the engine (once; later calls return the same one).
UiSystem& InstallUi(Engine& engine_);

}  // namespace mirabelto
