// The drawing traversal: one frame of everything visible, in screen pixels, through the
// RenderDevice. Order, back to front:
//   1. root canvases with a sort order below 0 (backgrounds),
//   2. sprite displays by draw layer, then depth (a larger z further back), then enable order,
//   3. root canvases with a sort order of 0 and above.
// Canvases sort by sort order across all loaded scenes, ties by scene load order (the persistent
// scene first) and hierarchy order; inside a canvas, graphics draw in hierarchy order (an object's
// own graphics before its children). Only active objects and enabled graphics draw, and nothing
// under a root canvas that is switched off, sprite displays included. A scroll
// rect's viewport clips what lies under it.
//
// Placement: a sprite display under a root canvas is placed through that canvas's transform, so it
// lines up with the canvas's graphics on every screen whatever the canvas's scaler does; it still
// draws in the sprite pass above. One outside any canvas uses the world view: world units = canvas
// units of a canvas scaled like a root canvas (REFERENCE_CANVAS, match 0 unless set), origin at
// the bottom-left of the screen.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ReferenceSize.h"
#include "engine/render/RenderDevice.h"

namespace mirabelto {

class GameObject;

class SceneRenderer {
  public:
    SceneRenderer();

    // Draw layers of sprite displays, back to front. An unknown layer name draws as "Default"
    // (or the first layer when there is no "Default").
    void SetSortingLayers(std::vector<std::string> layers_);
    const std::vector<std::string>& sortingLayers() const { return m_layers; }
    int LayerIndex(const std::string& name_) const;

    void SetWorldView(Vec2 reference_, float match_);
    Vec2 worldReference() const { return m_worldReference; }
    float worldMatch() const { return m_worldMatch; }
    // World units -> viewport pixels for the current Screen.
    Affine2 WorldToScreen() const;
    // An object's local space -> viewport pixels as sprite displays are placed: through its root
    // canvas when it lies under one, else through the world view.
    Affine2 ObjectToScreen(const GameObject& object_) const;

    Color clearColor() const { return m_clear; }
    void SetClearColor(Color clear_) { m_clear = clear_; }

    // One whole frame: BeginFrame with the Screen's size ... EndFrame.
    void Render(RenderDevice& device_);

  private:
    void drawCanvasNode(GameObject& node_, const Affine2& parentToScreen_);
    void drawSprites();
    void pushClip(const Rect& screenRect_);
    void popClip();

    std::vector<std::string> m_layers;
    Vec2 m_worldReference = REFERENCE_CANVAS;
    float m_worldMatch = 0;
    Color m_clear{0, 0, 0, 1};
    RenderDevice* m_device = nullptr;  // during Render only
    std::vector<Rect> m_clips;
};

}  // namespace mirabelto
