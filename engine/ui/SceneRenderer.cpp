/*
 * Draws a frame by walking the canvas trees and a sorted list of sprites into one RenderDevice.
 * Render keeps the device in m_device for the length of the call, because the private helpers read
 * it from there and would dereference null outside a frame. Matrices travel down the recursion as
 * arguments, while the clip rectangles live on the m_clips stack, whose top mirrors the clip last
 * set on the device. Sprites take their placement from ObjectToScreen, which tries the object's
 * canvas before the world view.
 */
#include "engine/ui/SceneRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/QuadBuilder.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"

namespace mirabelto {

SceneRenderer::SceneRenderer() : m_layers{"Back", "Default", "Main", "Front"} {}

void SceneRenderer::SetSortingLayers(std::vector<std::string> layers_) {
    m_layers = std::move(layers_);
}

// The position in m_layers is the sort key. With the constructor's layers "Main" gives 2 and an
// unknown name gives 1, the place of "Default"; an empty list gives 0.
int SceneRenderer::LayerIndex(const std::string& name_) const {
    auto it = std::find(m_layers.begin(), m_layers.end(), name_);
    if (it != m_layers.end()) return int(it - m_layers.begin());
    auto def = std::find(m_layers.begin(), m_layers.end(), std::string("Default"));
    return def != m_layers.end() ? int(def - m_layers.begin()) : 0;
}

void SceneRenderer::SetWorldView(Vec2 reference_, float match_) {
    // A reference without a positive width and height is ignored and the previous one stays, but
    // the match is still applied.
    if (reference_.x > 0 && reference_.y > 0) m_worldReference = reference_;
    m_worldMatch = std::clamp(match_, 0.0f, 1.0f);
}

Affine2 SceneRenderer::WorldToScreen() const {
    const IntSize screen = Screen::Current();
    const float s = CanvasScaler::Scale(screen, m_worldReference, m_worldMatch);
    // The negative y scale and the offset by the screen height turn y-up into y-down: at scale 2
    // on a screen 1000 pixels high, world (10, 20) lands on pixel (20, 960).
    return {s, 0, 0, -s, 0, float(screen.h)};
}

Affine2 SceneRenderer::ObjectToScreen(const GameObject& object_) const {
    Affine2 m;
    if (Canvas::LocalToScreen(object_, m)) return m;
    return WorldToScreen() * object_.transform().WorldMatrix();
}

void SceneRenderer::Render(RenderDevice& device_) {
    m_device = &device_;
    m_clips.clear();
    const IntSize screen = Screen::Current();
    device_.BeginFrame(screen, m_clear);
    const std::vector<Canvas*> canvases = Canvas::RootsInDrawOrder();
    std::size_t i = 0;
    auto drawCanvas = [this](Canvas& c_) {
        c_.Refresh();
        drawCanvasNode(c_.gameObject(), c_.ToScreenMatrix());
    };
    // Both loops share i, so the second resumes where this one stopped. Sort orders -5, -1, 0, 3
    // draw two canvases, the sprites, then two more. An overlay canvas ends this loop even with a
    // negative order, and it and its successors draw over the sprites.
    for (; i < canvases.size() && !canvases[i]->overlay() && canvases[i]->sortOrder() < 0; ++i)
        drawCanvas(*canvases[i]);
    drawSprites();
    for (; i < canvases.size(); ++i) drawCanvas(*canvases[i]);
    device_.EndFrame();
    m_device = nullptr;
}

void SceneRenderer::drawCanvasNode(GameObject& node_, const Affine2& parentToScreen_) {
    // Returning here skips the whole subtree, so activeSelf is enough: an inactive parent is never
    // descended into.
    if (!node_.activeSelf()) return;
    const Affine2 m = parentToScreen_ * node_.transform().LocalMatrix();
    const bool clips = ScrollRect::ClipsChildren(node_) && node_.rectTransform();
    // Pushed before the node's own graphics, so these are clipped as well as the children. The
    // popClip below depends on the same flag, which keeps the stack balanced.
    if (clips) pushClip(ScreenBounds(m, node_.rectTransform()->LocalRect()));
    // Index loops: drawing is not supposed to change the tree, but a text change may log.
    const auto& components = node_.components();
    for (std::size_t k = 0; k < components.size(); ++k)
        if (auto* g = Graphic::Of(*components[k]); g && g->enabled() && g->Alive()) g->Draw(*m_device, m);
    const auto& children = node_.children();
    for (std::size_t k = 0; k < children.size(); ++k) drawCanvasNode(*children[k], m);
    if (clips) popClip();
}

namespace {
// A sprite display under a root canvas that is switched off draws no more than its graphics do.
bool underSwitchedOffCanvas(const GameObject& object_) {
    const Canvas* top = nullptr;
    // The walk goes on past the first canvas found, so top ends as the outermost one; a
    // switched-off canvas nested inside it does not hide the sprite.
    for (const GameObject* o = &object_; o; o = o->parent())
        if (const Canvas* c = o->GetComponent<Canvas>()) top = c;
    return top && !top->enabled();
}
}  // namespace

void SceneRenderer::drawSprites() {
    struct Entry {
        SpriteRenderer* renderer;
        int layer;
        float z;
        std::size_t order;
    };
    std::vector<Entry> entries;
    const auto& all = SpriteRenderer::Enabled();
    entries.reserve(all.size());
    for (std::size_t k = 0; k < all.size(); ++k)
        if (all[k]->sprite() && !underSwitchedOffCanvas(all[k]->gameObject()))
            entries.push_back(
                {all[k], LayerIndex(all[k]->sortingLayer()), all[k]->transform().Position().z, k});
    if (entries.empty()) return;
    // std::sort is not stable, so the list position settles equal layers and depths; without it
    // overlapping sprites could swap between frames.
    std::sort(entries.begin(), entries.end(), [](const Entry& a_, const Entry& b_) {
        if (a_.layer != b_.layer) return a_.layer < b_.layer;
        if (a_.z != b_.z) return a_.z > b_.z;  // further back first
        return a_.order < b_.order;
    });
    for (const Entry& e : entries) e.renderer->Draw(*m_device, ObjectToScreen(e.renderer->gameObject()));
}

void SceneRenderer::pushClip(const Rect& screenRect_) {
    Rect r = screenRect_;
    if (!m_clips.empty()) {
        // Nested viewports: only what both show.
        const Rect& o = m_clips.back();
        // Intersects by edges: {80, 20, 50, 50} inside {0, 0, 100, 100} becomes {80, 20, 20, 50}.
        // Rectangles that do not meet give a negative size, which the minimum below catches.
        const float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        const float x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    // A clip with no area would read as "no clip" to the device; keep a hair of it instead.
    r.w = std::max(r.w, 0.001f);
    r.h = std::max(r.h, 0.001f);
    m_clips.push_back(r);
    m_device->SetClip(r);
}

// Needs a matching pushClip before it, as popping an empty vector is undefined. The enclosing
// viewport's clip comes back, or an empty Rect to lift clipping.
void SceneRenderer::popClip() {
    m_clips.pop_back();
    m_device->SetClip(m_clips.empty() ? Rect{} : m_clips.back());
}

}  // namespace mirabelto
