/*
 * Keeps one list of the enabled canvases, which OnEnable and OnDisable maintain, and answers from
 * it which roots to size, draw or treat as modal. The coordinate methods find the topmost enabled
 * canvas above an object, chain the local matrices up to it, and then scale and flip into screen
 * pixels. Whether a canvas is a root is worked out from its parents at each call, so reparenting
 * or disabling a canvas above needs no bookkeeping here.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/HierarchyOrder.h"
#include "engine/ui/Screen.h"

namespace mirabelto {
namespace {
// Enabled canvases in enable order; OnDisable runs before any is destroyed, so nothing dangles.
std::vector<Canvas*>& enabledCanvases() {
    static std::vector<Canvas*> list;
    return list;
}
}  // namespace

// Only enabled canvases above count, so a nested canvas becomes a root once those are disabled.
// Its own enabled state is not considered.
bool Canvas::IsRoot() const {
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

Vec2 Canvas::Size() const {
    const IntSize screen = Screen::Current();
    if (auto* scaler = gameObject().GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->CanvasSizeFor(screen);
    return {float(screen.w), float(screen.h)};
}

void Canvas::Refresh() {
    if (!IsRoot()) return;
    const Vec2 size = Size();
    gameObject().MakeRect().SetRootRect({0, 0, size.x, size.y});
}

// On a 1920 x 1080 screen with a 960 x 540 canvas both scales are 2: canvas (0, 0) maps to pixel
// (0, 1080) and (960, 540) to (1920, 0). A nested canvas uses its root's size, as canvas units
// belong to the root.
Affine2 Canvas::ToScreenMatrix() const {
    const Canvas* root = this;
    if (!IsRoot())
        if (Canvas* r = RootCanvasOf(gameObject())) root = r;
    const IntSize screen = Screen::Current();
    const Vec2 size = root->Size();
    // A canvas without extent gets scale 1 instead of a division by zero.
    const float sx = size.x > 0 ? float(screen.w) / size.x : 1.0f;
    const float sy = size.y > 0 ? float(screen.h) / size.y : 1.0f;
    return {sx, 0, 0, -sy, 0, float(screen.h)};
}

Canvas* Canvas::RootCanvasOf(const GameObject& object_) {
    Canvas* found = nullptr;
    // Walks to the top without stopping at the first hit, so the last one found, the outermost,
    // wins.
    for (const GameObject* o = &object_; o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) found = c;
    return found;
}

Affine2 Canvas::CanvasMatrix(const GameObject& object_, const GameObject& canvasObject_) {
    Affine2 m;
    for (const GameObject* o = &object_; o; o = o->parent()) {
        // Each parent is multiplied on the left, so the object's own matrix applies first. The
        // canvas object's matrix is included before the loop stops.
        m = o->transform().LocalMatrix() * m;
        if (o == &canvasObject_) break;
    }
    return m;
}

bool Canvas::LocalToScreen(const GameObject& object_, Affine2& out_) {
    Canvas* root = RootCanvasOf(object_);
    if (!root) return false;
    out_ = root->ToScreenMatrix() * CanvasMatrix(object_, root->gameObject());
    return true;
}

// Leaves the output untouched when it returns false.
bool Canvas::ScreenToLocal(const GameObject& object_, Vec2 screenPoint_, Vec2& out_) {
    Affine2 m;
    if (!LocalToScreen(object_, m)) return false;
    out_ = m.Inverse().Apply(screenPoint_);
    return true;
}

std::vector<Canvas*> Canvas::RootsInDrawOrder() {
    struct Entry {
        Canvas* canvas;
        std::vector<std::size_t> key;
    };
    std::vector<Entry> entries;
    // Keys are built once per root here, so the sort does not walk the hierarchy at each
    // comparison.
    for (Canvas* c : enabledCanvases())
        if (c->IsRoot()) entries.push_back({c, HierarchyKey(c->gameObject())});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a_, const Entry& b_) {
        // When just one of the two is an overlay, a comes first exactly if b is that overlay.
        if (a_.canvas->overlay() != b_.canvas->overlay()) return b_.canvas->overlay();
        if (a_.canvas->sortOrder() != b_.canvas->sortOrder())
            return a_.canvas->sortOrder() < b_.canvas->sortOrder();
        return a_.key < b_.key;
    });
    std::vector<Canvas*> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.push_back(e.canvas);
    return out;
}

void Canvas::RefreshRoots() {
    for (Canvas* c : enabledCanvases()) c->Refresh();
}

bool Canvas::ModalOverlayUp() {
    for (Canvas* c : enabledCanvases())
        if (c->modal() && c->IsRoot()) return true;
    return false;
}

bool Canvas::InOverlay(const GameObject& object_) {
    const Canvas* root = RootCanvasOf(object_);
    return root && root->overlay();
}

void Canvas::Deserialize(FieldReader& fields_) {
    fields_.Read("sortOrder", m_sortOrder);
    fields_.Read("overlay", m_overlay);
    fields_.Read("modal", m_modal);
}

void Canvas::OnEnable() {
    enabledCanvases().push_back(this);
    // Sized at once, so layout read in Awake or Start of the tree already sees the real canvas.
    Refresh();
}

void Canvas::OnDisable() {
    std::erase(enabledCanvases(), this);
}

}  // namespace mirabelto
