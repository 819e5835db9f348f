#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/QuadBuilder.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Canvas.h"

namespace mirabelto {

GameObject& ScrollRect::viewport() const {
    GameObject* v = m_viewport.Get();
    return v ? *v : gameObject();
}

namespace {
// Scroll rects that clip: enabled ones, and switched-off ones whose object is still shown (they
// leave at OnDestroy). Drawing and hit-testing ask every node whether it clips, so this is a short
// list walk rather than a component search per node.
std::vector<ScrollRect*>& enabledScrollRects() {
    static std::vector<ScrollRect*> list;
    return list;
}
}  // namespace

bool ScrollRect::ClipsChildren(const GameObject& node_) {
    for (ScrollRect* s : enabledScrollRects()) {
        const GameObject& v = s->viewport();
        if (&v == &node_ && (&s->gameObject() == &node_ || &s->gameObject() == node_.parent())) return true;
    }
    return false;
}

void ScrollRect::OnEnable() {
    auto& list = enabledScrollRects();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void ScrollRect::OnDisable() {
    // Switching the component off stops its motion and drags, not its clipping: a pager switched
    // off while its dialog closes must not show its other pages.
    if (!gameObject().activeInHierarchy() || gameObject().destroyed()) std::erase(enabledScrollRects(), this);
}

void ScrollRect::OnDestroy() {
    std::erase(enabledScrollRects(), this);
}

ScrollRect& ScrollRect::SetDecelerationRate(float rate_) {
    m_deceleration = std::clamp(rate_, 0.0f, 1.0f);
    return *this;
}

bool ScrollRect::bounds(Rect& content_, Rect& view_) const {
    GameObject* content = m_content.Get();
    GameObject& view = viewport();
    if (!content || !content->rectTransform() || !view.rectTransform()) return false;
    view_ = view.rectTransform()->LocalRect();
    const Affine2 m = view.transform().WorldMatrix().Inverse() * content->transform().WorldMatrix();
    // The bounding box of the content's corners, as the content may be scaled.
    const Rect b = ScreenBounds(m, content->rectTransform()->LocalRect());
    content_ = b;
    return true;
}

Vec2 ScrollRect::clampOffset(Vec2 at_) const {
    Rect b, v;
    if (!m_clamped || !bounds(b, v)) return {};
    const Vec2 now = m_content->rectTransform()->anchoredPosition();
    b.x += at_.x - now.x;
    b.y += at_.y - now.y;
    Vec2 off;
    if (m_horizontal) {
        if (b.w <= v.w)
            off.x = v.x - b.x;  // too small to scroll: keep it at the left edge
        else if (b.x > v.x)
            off.x = v.x - b.x;
        else if (b.x + b.w < v.x + v.w)
            off.x = (v.x + v.w) - (b.x + b.w);
    }
    if (m_vertical) {
        if (b.h <= v.h)
            off.y = (v.y + v.h) - (b.y + b.h);  // keep it at the top edge
        else if (b.y > v.y)
            off.y = v.y - b.y;
        else if (b.y + b.h < v.y + v.h)
            off.y = (v.y + v.h) - (b.y + b.h);
    }
    return off;
}

Vec2 ScrollRect::normalizedPosition() const {
    Rect b, v;
    if (!bounds(b, v)) return {};
    const float x = b.w > v.w ? (v.x - b.x) / (b.w - v.w) : 0.0f;
    const float y = b.h > v.h ? (v.y - b.y) / (b.h - v.h) : 0.0f;
    return {x, y};
}

void ScrollRect::SetNormalizedPosition(Vec2 position_) {
    Rect b, v;
    if (!bounds(b, v)) return;
    RectTransform& rt = *m_content->rectTransform();
    Vec2 p = rt.anchoredPosition();
    if (b.w > v.w) p.x += (v.x - position_.x * (b.w - v.w)) - b.x;
    if (b.h > v.h) p.y += (v.y - position_.y * (b.h - v.h)) - b.y;
    rt.SetAnchoredPosition(p);
}

bool ScrollRect::pointerInView(const PointerEventData& data_, Vec2& local_) const {
    return Canvas::ScreenToLocal(viewport(), data_.screenPosition, local_);
}

void ScrollRect::OnBeginDrag(PointerEventData& data_) {
    if (!isActiveAndEnabled() || !m_content) return;
    // From the press, not from where the drag threshold was crossed, so the content stays under
    // the finger.
    Vec2 local;
    if (!Canvas::ScreenToLocal(viewport(), data_.pressScreenPosition, local)) return;
    StopMovement();
    m_dragging = true;
    m_pointerStart = local;
    m_contentStart = m_content->rectTransform()->anchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& data_) {
    if (!m_dragging || !m_content) return;
    Vec2 local;
    if (!pointerInView(data_, local)) return;
    RectTransform& rt = *m_content->rectTransform();
    const Vec2 moved = local - m_pointerStart;
    Vec2 p = rt.anchoredPosition();
    if (m_horizontal) p.x = m_contentStart.x + moved.x;
    if (m_vertical) p.y = m_contentStart.y + moved.y;
    p = p + clampOffset(p);
    rt.SetAnchoredPosition(p);
}

void ScrollRect::OnEndDrag(PointerEventData& data_) {
    (void)data_;
    m_dragging = false;
    if (!m_inertia) StopMovement();
}

void ScrollRect::LateUpdate() {
    GameObject* content = m_content.Get();
    if (!content || !content->rectTransform()) return;
    RectTransform& rt = *content->rectTransform();
    const float dt = Engine::Get().DeltaTime();
    Vec2 p = rt.anchoredPosition();
    if (!m_hasPrev) {
        m_prevPosition = p;
        m_hasPrev = true;
    }
    if (dt > 0 && !m_dragging && (m_velocity.x != 0 || m_velocity.y != 0)) {
        const float keep = std::pow(m_deceleration, dt);
        m_velocity = m_velocity * keep;
        if (std::fabs(m_velocity.x) < STOP_SPEED) m_velocity.x = 0;
        if (std::fabs(m_velocity.y) < STOP_SPEED) m_velocity.y = 0;
        if (!m_horizontal) m_velocity.x = 0;
        if (!m_vertical) m_velocity.y = 0;
        p = p + m_velocity * dt;
        const Vec2 off = clampOffset(p);
        // Running into an edge ends the motion on that axis.
        if (off.x != 0) m_velocity.x = 0;
        if (off.y != 0) m_velocity.y = 0;
        p = p + off;
        rt.SetAnchoredPosition(p);
    }
    if (dt > 0 && m_dragging && m_inertia) {
        // Smoothed over a few frames so one jittery step does not decide the fling.
        const Vec2 now = (p - m_prevPosition) * (1.0f / dt);
        const float k = std::min(1.0f, dt * 10.0f);
        m_velocity = m_velocity + (now - m_velocity) * k;
    }
    const bool moved = p != m_prevPosition;
    m_prevPosition = p;
    if (moved && onValueChanged) onValueChanged(normalizedPosition());
}

void ScrollRect::Deserialize(FieldReader& fields_) {
    fields_.Reference("content", m_content);
    fields_.Reference("viewport", m_viewport);
    fields_.Read("horizontal", m_horizontal);
    fields_.Read("vertical", m_vertical);
    fields_.Read("inertia", m_inertia);
    float rate = m_deceleration;
    if (fields_.Read("decelerationRate", rate)) SetDecelerationRate(rate);
    std::string type;
    if (fields_.Read("movementType", type)) {
        if (type == "Unrestricted")
            m_clamped = false;
        else if (type == "Clamped" || type == "Elastic")
            m_clamped = true;  // no elastic overscroll here
        else
            fields_.Error("unknown movementType \"" + type + "\"; kept Clamped");
    }
}

}  // namespace mirabelto
