/*
 * Keeps a value within a range and mirrors it in the anchors of a fill and a handle. Pointer
 * presses and drags become a fraction of the track in setFromPointer, which goes through
 * SetNormalizedValue and SetValue into set, the one place that notifies. Setters that alter the
 * look call updateVisuals themselves, whereas Deserialize only stores the fields and leaves the
 * first layout to OnEnable.
 */
#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Canvas.h"

namespace mirabelto {

Slider& Slider::SetValue(float value_) {
    set(value_, true);
    return *this;
}

Slider& Slider::SetValueWithoutNotify(float value_) {
    set(value_, false);
    return *this;
}

float Slider::normalizedValue() const {
    // An empty range reads as 0 instead of dividing by zero.
    return m_max > m_min ? (m_value - m_min) / (m_max - m_min) : 0.0f;
}

// Takes the limits in either order and clamps the current value again, which may notify: a value
// of 8 after SetRange(5, 0) becomes 5 and listeners hear of it.
Slider& Slider::SetRange(float min_, float max_) {
    m_min = std::min(min_, max_);
    m_max = std::max(min_, max_);
    set(m_value, true);
    return *this;
}

Slider& Slider::SetFillRect(GameObject* fill_) {
    m_fill = fill_;
    updateVisuals();
    return *this;
}

Slider& Slider::SetHandleRect(GameObject* handle_) {
    m_handle = handle_;
    updateVisuals();
    return *this;
}

Slider& Slider::SetDirection(Direction direction_) {
    m_direction = direction_;
    updateVisuals();
    return *this;
}

// The value and visuals are updated before the callback, so a listener sees the new state, and one
// that sets the same value again does not recurse. The visuals refresh even for an unchanged
// value, since SetRange may have moved its fraction.
void Slider::set(float value_, bool notify_) {
    const float v = std::clamp(value_, m_min, m_max);
    const bool changed = v != m_value;
    m_value = v;
    updateVisuals();
    if (changed && notify_ && onValueChanged) onValueChanged(m_value);
}

void Slider::setFromPointer(const PointerEventData& data_) {
    // Only pointer input is blocked here; SetValue from code still works on a slider that is not
    // interactable.
    if (!m_interactable || !isActiveAndEnabled()) return;
    GameObject* track = &gameObject();
    if (GameObject* h = m_handle.Get(); h && h->parent())
        track = h->parent();
    else if (GameObject* f = m_fill.Get(); f && f->parent())
        track = f->parent();
    const RectTransform* rt = track->rectTransform();
    Vec2 local;
    if (!rt || !Canvas::ScreenToLocal(*track, data_.screenPosition, local)) return;
    const Rect r = rt->LocalRect();
    const bool horizontal = m_direction == Direction::LeftToRight || m_direction == Direction::RightToLeft;
    const float extent = horizontal ? r.w : r.h;
    if (extent <= 0) return;
    // On a track starting at x = -100 and 200 wide, a pointer at local x 50 gives 0.75, or 0.25
    // once reversed for RightToLeft. The clamp pins a drag that leaves the track to the nearer
    // end.
    float t = std::clamp(horizontal ? (local.x - r.x) / extent : (local.y - r.y) / extent, 0.0f, 1.0f);
    if (m_direction == Direction::RightToLeft || m_direction == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::updateVisuals() {
    const float t = normalizedValue();
    const bool horizontal = m_direction == Direction::LeftToRight || m_direction == Direction::RightToLeft;
    const bool reversed = m_direction == Direction::RightToLeft || m_direction == Direction::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    // Replaces one coordinate in a copy of the anchor, so the anchors across the slider's axis
    // stay as they were laid out.
    auto along = [axis](Vec2 v_, float x_) {
        if (axis == 0)
            v_.x = x_;
        else
            v_.y = x_;
        return v_;
    };
    if (GameObject* f = m_fill.Get())
        if (RectTransform* rt = f->rectTransform()) {
            // The fill grows from the start of its area to the value.
            Vec2 mn = rt->anchorMin(), mx = rt->anchorMax();
            // At t = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed.
            mn = along(mn, reversed ? 1 - t : 0);
            mx = along(mx, reversed ? 1 : t);
            rt->SetAnchors(mn, mx);
        }
    if (GameObject* h = m_handle.Get())
        if (RectTransform* rt = h->rectTransform()) {
            // Both anchors get this same coordinate, so the handle marks a point where the fill
            // spans a stretch.
            const float at = reversed ? 1 - t : t;
            rt->SetAnchors(along(rt->anchorMin(), at), along(rt->anchorMax(), at));
        }
}

void Slider::Deserialize(FieldReader& fields_) {
    fields_.Read("minValue", m_min);
    fields_.Read("maxValue", m_max);
    // The limits must be in order before the value is clamped, as std::clamp is undefined with
    // them reversed. The value is stored directly, so loading does not notify.
    if (m_max < m_min) std::swap(m_min, m_max);
    fields_.Read("value", m_value);
    m_value = std::clamp(m_value, m_min, m_max);
    fields_.Read("interactable", m_interactable);
    std::string dir;
    if (fields_.Read("direction", dir)) {
        if (dir == "LeftToRight")
            m_direction = Direction::LeftToRight;
        else if (dir == "RightToLeft")
            m_direction = Direction::RightToLeft;
        else if (dir == "BottomToTop")
            m_direction = Direction::BottomToTop;
        else if (dir == "TopToBottom")
            m_direction = Direction::TopToBottom;
        else
            fields_.Error("unknown direction \"" + dir + "\"; kept LeftToRight");
    }
    fields_.Reference("fillRect", m_fill);
    fields_.Reference("handleRect", m_handle);
}

}  // namespace mirabelto
