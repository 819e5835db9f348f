// A canvas: the root of a UI tree drawn over (or under) the world in screen space. A root canvas
// (one without a canvas above it) sizes its RectTransform to the canvas size every frame: the size
// its CanvasScaler gives for the current Screen, or the screen size in pixels without a scaler.
// Canvas space is y-up with the origin at the bottom-left corner of the canvas.
//
// Canvases draw by sort order across all loaded scenes (ties: scene load order with the
// persistent scene first, then hierarchy order) and are hit-tested in the reverse order. A canvas
// below another canvas has no order of its own: it is part of the tree above it.
//
// An overlay canvas is for what outside code draws over the game (an ads SDK's units): it draws
// after every other canvas and the world, whatever the sort orders (overlays sort among themselves),
// and its pointer input and key bindings work even while no EventSystem is active, so the game's
// input lock does not reach it. A modal overlay, while it is active, also takes all input: pointer
// presses reach no other canvas and key presses reach no other bindings. In content files:
//   { "type": "Canvas", "sortOrder": 1, "overlay": true, "modal": true }
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"

namespace mirabelto {

class GameObject;

class Canvas final : public Component {
    MIRABELTO_COMPONENT(Canvas)
  public:
    int sortOrder() const { return m_sortOrder; }
    Canvas& SetSortOrder(int order_) {
        m_sortOrder = order_;
        return *this;
    }

    bool overlay() const { return m_overlay; }
    bool modal() const { return m_overlay && m_modal; }
    Canvas& SetOverlay(bool overlay_, bool modal_ = false) {
        m_overlay = overlay_;
        m_modal = modal_;
        return *this;
    }
    // An active, enabled modal overlay exists.
    static bool ModalOverlayUp();
    // The root canvas of `object_` is an overlay.
    static bool InOverlay(const GameObject& object_);

    bool IsRoot() const;
    // The canvas size in canvas units for the current screen.
    Vec2 Size() const;
    // Sets the root rectangle from Size() (root canvases only). The UiSystem calls it every frame;
    // call it yourself after changing the Screen or the scaler mid-frame.
    void Refresh();

    // Canvas units -> viewport pixels (y flipped), and back.
    Affine2 ToScreenMatrix() const;
    Vec2 ToScreen(Vec2 canvasPoint_) const { return ToScreenMatrix().Apply(canvasPoint_); }
    Vec2 FromScreen(Vec2 screenPoint_) const { return ToScreenMatrix().Inverse().Apply(screenPoint_); }

    // The root canvas whose tree holds `object_` (the object's own canvas counts), or nullptr.
    static Canvas* RootCanvasOf(const GameObject& object_);
    // Local space of `object_` -> canvas units of the root canvas on `canvasObject_`, an ancestor
    // of `object_` or the object itself.
    static Affine2 CanvasMatrix(const GameObject& object_, const GameObject& canvasObject_);
    // Local space of an object inside a canvas -> viewport pixels; false when it is in no canvas.
    static bool LocalToScreen(const GameObject& object_, Affine2& out_);
    // A viewport pixel in the object's local space; false when it is in no canvas.
    static bool ScreenToLocal(const GameObject& object_, Vec2 screenPoint_, Vec2& out_);
    // Root canvases that are active and enabled, in drawing order (back to front).
    static std::vector<Canvas*> RootsInDrawOrder();
    // Sizes every enabled root canvas to the screen (Refresh on each, in no particular order: a
    // root's size depends on the screen and its own scaler only).
    static void RefreshRoots();

    void Deserialize(FieldReader& fields_) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int m_sortOrder = 0;
    bool m_overlay = false;
    bool m_modal = false;
};

}  // namespace mirabelto
