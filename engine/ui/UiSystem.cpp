/*
 * Turns pointer events into handler calls on UI objects, and keeps the canvases and the picture
 * set matched to the screen before drawing. A press hit-tests the canvases and fixes in m_press
 * which objects will get the up, click and drag; later moves and the release use those targets
 * instead of searching again, apart from one hit test that confirms a click. The targets are held
 * as Ref because a handler may destroy objects during the gesture. When input is switched off
 * during a press, cancelPress ends it.
 */
#include "engine/ui/UiSystem.h"

#include "engine/ui/KeyBindings.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/InputEvent.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"

namespace mirabelto {
namespace {

// Maps a handler interface to its event kind at compile time. The last branch takes every type not
// named above it, so a new interface needs its own branch before it or it would count as EndDrag.
template <class I>
constexpr PointerEventKind KindOf() {
    if constexpr (std::is_same_v<I, IPointerDownHandler>)
        return PointerEventKind::PointerDown;
    else if constexpr (std::is_same_v<I, IPointerUpHandler>)
        return PointerEventKind::PointerUp;
    else if constexpr (std::is_same_v<I, IPointerClickHandler>)
        return PointerEventKind::PointerClick;
    else if constexpr (std::is_same_v<I, IBeginDragHandler>)
        return PointerEventKind::BeginDrag;
    else if constexpr (std::is_same_v<I, IDragHandler>)
        return PointerEventKind::Drag;
    else
        return PointerEventKind::EndDrag;
}

template <class I>
I* handlerOf(Component& c_) {
    if (!c_.isActiveAndEnabled()) return nullptr;
    I* h = dynamic_cast<I*>(&c_);
    if (!h) return nullptr;
    // An EventTrigger counts as a handler only for the kinds it reports through Handles. Otherwise
    // it would stop findHandler's climb for events it does nothing with.
    if (auto* t = dynamic_cast<EventTrigger*>(&c_); t && !t->Handles(KindOf<I>())) return nullptr;
    return h;
}

template <class I>
bool handles(const GameObject& o_) {
    for (auto& c : o_.components())
        if (handlerOf<I>(*c)) return true;
    return false;
}

// The first object from `from_` up the hierarchy with a handler of that kind.
template <class I>
GameObject* findHandler(GameObject* from_) {
    // A disabled handler does not stop the climb, so the event goes on to a parent that can take
    // it. A null start gives null.
    for (GameObject* o = from_; o; o = o->parent())
        if (handles<I>(*o)) return o;
    return nullptr;
}

// Calls every handler of that kind on `target_`. Handlers may destroy things, so each is checked
// again right before its call.
template <class I, class F>
void send(GameObject* target_, F&& call_) {
    if (!target_) return;
    // The handlers are gathered before the first call, because a call may add or remove components
    // and upset a loop over the live list.
    std::vector<Ref<Component>> list;
    for (auto& c : target_->components())
        if (handlerOf<I>(*c)) list.emplace_back(c.get());
    for (auto& r : list)
        if (Component* c = r.Get())
            if (I* h = handlerOf<I>(*c)) call_(*h);
}

bool raycastable(const Canvas& canvas_) {
    auto* r = canvas_.gameObject().GetComponent<GraphicRaycaster>();
    return r && r->enabled();
}

// Front-most graphic at `screen_` under `node_` (whose parent maps to the screen by parentToScreen_).
Graphic* hitNode(GameObject& node_, const Affine2& parentToScreen_, Vec2 screen_, GameObject** hitObject_) {
    if (!node_.activeSelf()) return nullptr;
    // Matrices build up on the way down: each node's local matrix is applied first, then its
    // parent's path to the screen.
    const Affine2 m = parentToScreen_ * node_.transform().LocalMatrix();
    bool haveLocal = false;
    Vec2 local;
    // Inverts the matrix only when a clip or a graphic needs the point, and at most once per node.
    auto localPoint = [&] {
        if (!haveLocal) {
            local = m.Inverse().Apply(screen_);
            haveLocal = true;
        }
        return local;
    };
    // A point outside a clipping rectangle rules out the whole subtree, so content scrolled out of
    // view cannot be pressed.
    if (ScrollRect::ClipsChildren(node_))
        if (const RectTransform* rt = node_.rectTransform(); rt && !rt->LocalRect().Contains(localPoint()))
            return nullptr;
    const auto& children = node_.children();
    // Children are tried before the node's own graphics and the last child first, the reverse of
    // hierarchy order, so the topmost graphic wins.
    for (std::size_t k = children.size(); k-- > 0;)
        if (Graphic* g = hitNode(*children[k], m, screen_, hitObject_)) return g;
    const auto& components = node_.components();
    for (std::size_t k = components.size(); k-- > 0;) {
        auto* g = Graphic::Of(*components[k]);
        if (g && g->enabled() && g->Alive() && g->raycastTarget() && g->HitLocal(localPoint())) {
            *hitObject_ = &node_;
            return g;
        }
    }
    return nullptr;
}

// An object counts as being under itself; a null object is under nothing.
bool isUnder(const GameObject* o_, const GameObject& ancestor_) {
    for (; o_; o_ = o_->parent())
        if (o_ == &ancestor_) return true;
    return false;
}

}  // namespace

bool UiSystem::inputEnabled() const {
    return EventSystem::current() != nullptr;
}

void UiSystem::refreshCanvases() {
    // Every frame: the draw order's sort would be wasted on it.
    Canvas::RefreshRoots();
}

bool UiSystem::gameInput() const {
    return inputEnabled() && !Canvas::ModalOverlayUp();
}

// A press that began on an overlay goes on while the game's input is locked; any other press needs
// gameInput to stay true.
bool UiSystem::pressAllowed() const {
    return m_press.overlay || gameInput();
}

std::optional<UiSystem::Hit> UiSystem::HitTest(Vec2 screen_) {
    return hitTest(screen_, Canvas::ModalOverlayUp());
}

std::optional<UiSystem::Hit> UiSystem::hitTest(Vec2 screen_, bool overlaysOnly_) {
    const std::vector<Canvas*> canvases = Canvas::RootsInDrawOrder();
    for (std::size_t i = canvases.size(); i-- > 0;) {
        Canvas& c = *canvases[i];
        if (!raycastable(c) || (overlaysOnly_ && !c.overlay())) continue;
        // The canvas is refreshed before its matrix is read, so the test uses its current
        // placement.
        c.Refresh();
        GameObject* obj = nullptr;
        if (Graphic* g = hitNode(c.gameObject(), c.ToScreenMatrix(), screen_, &obj))
            return Hit{obj, g, &c, c.FromScreen(screen_)};
    }
    return std::nullopt;
}

// Builds an event from the press as it stands, so m_press must be up to date before the call. The
// delta is measured from lastCanvas: with lastCanvas at (100, 50) and the pointer now at (104, 50)
// it is (4, 0).
PointerEventData UiSystem::eventData(Vec2 screen_) {
    PointerEventData d;
    d.canvas = m_press.canvas.Get();
    d.screenPosition = screen_;
    d.pressScreenPosition = m_press.pressScreen;
    d.position = ScreenToCanvas(screen_, d.canvas);
    d.pressPosition = m_press.pressCanvas;
    d.delta = d.position - m_press.lastCanvas;
    d.pointerPress = m_press.clickTarget.Get();
    d.pointerDrag = m_press.dragTarget.Get();
    d.dragging = m_press.dragging;
    return d;
}

bool UiSystem::PointerDown(Vec2 screen_) {
    // A held press blocks the new one only while it is still allowed. One that has lost its input
    // is ended here, so it cannot block the pointer.
    if (m_press.held) {
        if (pressAllowed()) return false;  // one pointer at a time
        cancelPress();
    }
    refreshCanvases();
    // With the game's input off (or a modal overlay up) only overlays can take the press.
    const bool game = gameInput();
    const std::optional<Hit> hit = hitTest(screen_, !game);
    const bool onOverlay = hit && hit->canvas->overlay();
    // With an EventSystem active, a press that misses a modal overlay still passes this line. It
    // is recorded without a hit, and the next move or release cancels it.
    if (!inputEnabled() && !onOverlay) return false;
    m_press = Press{};
    m_press.overlay = onOverlay;
    m_press.held = true;
    m_press.eligibleForClick = true;
    m_press.pressScreen = m_press.lastScreen = screen_;
    if (hit) {
        m_press.canvas = hit->canvas;
    } else {
        // A press on empty space is still held, and borrows the front canvas for its coordinates.
        // With no canvases the reference stays null and ScreenToCanvas uses the world view.
        const std::vector<Canvas*> canvases = Canvas::RootsInDrawOrder();
        if (!canvases.empty()) m_press.canvas = canvases.back();
    }
    m_press.pressCanvas = m_press.lastCanvas = ScreenToCanvas(screen_, m_press.canvas.Get());
    if (!hit) return false;
    m_press.hit = hit->object;
    // Each kind is looked up separately, so one press can serve several objects: on a button
    // inside a scroll view, the click can belong to the button and the drag to the view.
    GameObject* down = findHandler<IPointerDownHandler>(hit->object);
    m_press.upTarget = findHandler<IPointerUpHandler>(hit->object);
    m_press.clickTarget = findHandler<IPointerClickHandler>(hit->object);
    m_press.dragTarget = findHandler<IDragHandler>(hit->object);
    PointerEventData d = eventData(screen_);
    send<IPointerDownHandler>(down, [&](IPointerDownHandler& h_) { h_.OnPointerDown(d); });
    return true;
}

void UiSystem::PointerMove(Vec2 screen_) {
    if (!m_press.held) return;
    if (!pressAllowed()) {
        cancelPress();
        return;
    }
    PointerEventData d = eventData(screen_);
    GameObject* drag = m_press.dragTarget.Get();
    if (!m_press.dragging && drag) {
        const Vec2 moved = screen_ - m_press.pressScreen;
        // The distance is measured from the press, not from the last move, so slow movement adds
        // up. A move of (6, 8) pixels has length 10 and starts the drag.
        if (std::hypot(moved.x, moved.y) >= DRAG_THRESHOLD) {
            // d was filled before the drag began, so its flag is set along with the press's.
            m_press.dragging = d.dragging = true;
            // The drag belongs to its handler now; a button under the finger no longer clicks.
            if (drag != m_press.clickTarget.Get()) m_press.eligibleForClick = false;
            // Another object waiting for the up gets it now, so a button does not stay pressed
            // during a drag. The reset keeps PointerUp from sending it a second time.
            if (GameObject* up = m_press.upTarget.Get(); up && up != drag) {
                send<IPointerUpHandler>(up, [&](IPointerUpHandler& h_) { h_.OnPointerUp(d); });
                m_press.upTarget.Reset();
            }
            send<IBeginDragHandler>(m_press.dragTarget.Get(),
                                    [&](IBeginDragHandler& h_) { h_.OnBeginDrag(d); });
        }
    }
    // The move that begins a drag also delivers its first OnDrag. The target is fetched again
    // because OnBeginDrag may have destroyed it.
    if (m_press.dragging)
        send<IDragHandler>(m_press.dragTarget.Get(), [&](IDragHandler& h_) { h_.OnDrag(d); });
    // These are stored last, since eventData needs the previous position to work out this step's
    // delta.
    m_press.lastScreen = screen_;
    m_press.lastCanvas = d.position;
    m_press.lastDelta = d.delta;
}

void UiSystem::PointerUp(Vec2 screen_) {
    if (!m_press.held) return;
    if (!pressAllowed()) {
        cancelPress();
        return;
    }
    // A release at a new place counts as a move first, so a drag can begin on the release itself
    // and take the click away.
    if (screen_ != m_press.lastScreen) PointerMove(screen_);
    if (!m_press.held) return;  // a handler switched input off
    PointerEventData d = eventData(screen_);
    // The release carries the speed of the gesture's end, so a flick reads as a flick: the last
    // step's movement, not the nothing between that step and the release at the same place.
    d.delta = m_press.lastDelta;
    send<IPointerUpHandler>(m_press.upTarget.Get(), [&](IPointerUpHandler& h_) { h_.OnPointerUp(d); });
    if (GameObject* click = m_press.clickTarget.Get(); click && m_press.eligibleForClick) {
        // The click needs the release to lead to the same click handler as the press, so sliding
        // off a button before letting go cancels it. The test runs after the up handlers and sees
        // what they changed.
        const std::optional<Hit> hit = HitTest(screen_);
        if (hit && findHandler<IPointerClickHandler>(hit->object) == click)
            send<IPointerClickHandler>(click, [&](IPointerClickHandler& h_) { h_.OnPointerClick(d); });
    }
    if (m_press.dragging)
        send<IEndDragHandler>(m_press.dragTarget.Get(), [&](IEndDragHandler& h_) { h_.OnEndDrag(d); });
    // The press is cleared only after the last handler, so pointerHeld stays true during the calls
    // above.
    m_press = Press{};
}

void UiSystem::cancelPress() {
    if (!m_press.held) return;
    // The press is copied and cleared before any handler runs, so a handler that calls back into
    // this class finds no press held and cannot end it twice.
    Press press = m_press;
    m_press = Press{};
    // The gesture still ends for its handlers, so a scroll view is not left dragging forever.
    PointerEventData d;
    d.canvas = press.canvas.Get();
    d.screenPosition = press.lastScreen;
    d.pressScreenPosition = press.pressScreen;
    d.position = press.lastCanvas;
    d.pressPosition = press.pressCanvas;
    d.dragging = press.dragging;
    send<IPointerUpHandler>(press.upTarget.Get(), [&](IPointerUpHandler& h_) { h_.OnPointerUp(d); });
    if (press.dragging)
        send<IEndDragHandler>(press.dragTarget.Get(), [&](IEndDragHandler& h_) { h_.OnEndDrag(d); });
}

bool UiSystem::OnInput(const InputEvent& event_) {
    switch (event_.kind) {
        case InputEvent::Kind::PointerDown:
            return PointerDown(event_.pos);
        case InputEvent::Kind::PointerMove: {
            // This is read before the call, because the move may cancel the press and a release
            // clears it. A gesture that began on empty space returns false.
            const bool held = m_press.held && m_press.hit;
            PointerMove(event_.pos);
            return held;
        }
        case InputEvent::Kind::PointerUp: {
            const bool held = m_press.held && m_press.hit;
            PointerUp(event_.pos);
            return held;
        }
        default:
            return false;
    }
}

void UiSystem::OnLateFrame() {
    // Input switched off between events: the press in progress ends now, not at the next event.
    if (m_press.held && !pressAllowed()) cancelPress();
    // Without a render device nothing else would size the canvases to a changed screen.
    refreshCanvases();
    // The screen is followed before the pictures are prepared, because its size decides which set
    // they load from.
    followScreen();
    preparePictures();
}

void UiSystem::OnRender() {
    followScreen();
    if (RenderDevice* device = Engine::Get().GetService<RenderDevice>()) {
        preparePictures();
        m_renderer.Render(*device);
    }
}

void UiSystem::preparePictures() {
    // The pictures set this frame, now that their objects are placed: each is loaded (and decoded
    // ahead, in this order) in the set it is shown at.
    if (RenderDevice* device = Engine::Get().GetService<RenderDevice>())
        SpriteSource::PrepareSetPictures(
            *device, [this](const GameObject& object_) { return m_renderer.ObjectToScreen(object_); });
}

void UiSystem::followScreen() {
    const IntSize screen = Screen::Current();
    // Follow stands first in the condition, so the scale is updated even when logging is off.
    if (m_pictures.Follow(screen) && Log::Enabled())
        Log::Write("pictures: the " + std::to_string(screen.w) + "x" + std::to_string(screen.h) +
                   " screen takes the " + std::to_string(m_pictures.scale) + "x set");
}

bool UiSystem::PressObject(const std::string& name_) {
    GameObject* target = Engine::Get().Find(name_);
    return target && PressObject(*target);
}

bool UiSystem::PressObject(GameObject& target_) {
    const std::optional<Vec2> p = ScreenPointOf(target_);
    // While another press is held, PointerDown could refuse the new one and the PointerUp below
    // would then end the wrong gesture.
    if (!p || m_press.held) return false;
    Ref<GameObject> ref(&target_);
    PointerDown(*p);
    // This is worked out before PointerUp clears the press. PointerDown's own result would not do,
    // since it is also true when something covering the target was hit. A target destroyed by its
    // own press counts as not reached.
    const bool reached = m_press.held && ref && isUnder(m_press.hit.Get(), *ref);
    PointerUp(*p);
    return reached;
}

std::optional<Vec2> UiSystem::ScreenPointOf(const GameObject& object_) const {
    if (!object_.activeInHierarchy()) return std::nullopt;
    // A rectangle that is not inside a canvas falls through to the sprite or position case below.
    // The centre is taken in local units and then mapped, so rotation and scale are respected: x
    // 10 with width 100 gives 60.
    if (const RectTransform* rt = object_.rectTransform()) {
        Affine2 m;
        if (Canvas::LocalToScreen(object_, m)) {
            const Rect r = rt->LocalRect();
            return m.Apply({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
        }
    }
    const Affine2 m = m_renderer.ObjectToScreen(object_);
    if (auto* s = object_.GetComponent<SpriteRenderer>(); s && s->sprite()) {
        const Rect r = s->LocalRect();
        return m.Apply({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
    }
    return m.Apply({0, 0});
}

Vec2 UiSystem::CanvasToScreen(Vec2 canvasPoint_, const Canvas* canvas_) const {
    return canvas_ ? canvas_->ToScreen(canvasPoint_) : m_renderer.WorldToScreen().Apply(canvasPoint_);
}

Vec2 UiSystem::ScreenToCanvas(Vec2 screenPoint_, const Canvas* canvas_) const {
    return canvas_ ? canvas_->FromScreen(screenPoint_)
                   : m_renderer.WorldToScreen().Inverse().Apply(screenPoint_);
}

UiSystem& InstallUi(Engine& engine_) {
    if (UiSystem* existing = engine_.GetSystem<UiSystem>()) return *existing;
    UiSystem& ui = engine_.AddSystem(std::make_unique<UiSystem>());
    // The service points at a member of the UiSystem, so it is valid only as long as that system
    // lives.
    engine_.SetService<PictureScale>(&ui.m_pictures);
    // The screen's set from the start, so the first scene already loads the pictures it draws.
    ui.followScreen();
    InstallKeyBindings(engine_);
    return ui;
}

}  // namespace mirabelto
