// A scroll view: dragging moves the content rectangle inside the viewport (the object named by
// "viewport", else the scroll rect's own object) along the allowed axes; on release it keeps its
// velocity and slows down by decelerationRate per second (the fraction of speed left after one
// second) until it stops. Clamped scrolling (the default) keeps the content covering the viewport.
// The content is clipped to the viewport when drawn and cannot be hit outside it, also while the
// component is switched off.
//
// Subclasses (a paged view, say) override OnBeginDrag/OnDrag/OnEndDrag and call the base.
// Normalized position: 0 = left / bottom, 1 = right / top.
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"

namespace mirabelto {

class ScrollRect : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
    MIRABELTO_COMPONENT(ScrollRect)
  public:
    static constexpr float DEFAULT_DECELERATION = 0.135f;
    static constexpr float STOP_SPEED = 1.0f;  // canvas units per second

    GameObject* content() const { return m_content.Get(); }
    ScrollRect& SetContent(GameObject* content_) {
        m_content = content_;
        return *this;
    }
    // The clipping and bounds rectangle: the viewport, else the scroll rect itself.
    GameObject& viewport() const;
    ScrollRect& SetViewport(GameObject* viewport_) {
        m_viewport = viewport_;
        return *this;
    }
    bool horizontal() const { return m_horizontal; }
    bool vertical() const { return m_vertical; }
    ScrollRect& SetAxes(bool horizontal_, bool vertical_) {
        m_horizontal = horizontal_;
        m_vertical = vertical_;
        return *this;
    }
    bool inertia() const { return m_inertia; }
    ScrollRect& SetInertia(bool inertia_) {
        m_inertia = inertia_;
        return *this;
    }
    float decelerationRate() const { return m_deceleration; }
    ScrollRect& SetDecelerationRate(float rate_);
    bool clamped() const { return m_clamped; }
    ScrollRect& SetClamped(bool clamped_) {
        m_clamped = clamped_;
        return *this;
    }

    Vec2 velocity() const { return m_velocity; }
    ScrollRect& SetVelocity(Vec2 velocity_) {
        m_velocity = velocity_;
        return *this;
    }
    void StopMovement() { m_velocity = {}; }
    bool dragging() const { return m_dragging; }

    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 position_);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }

    // Runs with the normalized position whenever the content moved during a frame.
    std::function<void(Vec2)> onValueChanged;

    // Whether `node_` clips what lies under it: it is the viewport of a scroll rect on itself or on
    // its parent (a viewport must be one of the two) whose object is active; a scroll rect switched
    // off still clips.
    static bool ClipsChildren(const GameObject& node_);

    void OnBeginDrag(PointerEventData& data_) override;
    void OnDrag(PointerEventData& data_) override;
    void OnEndDrag(PointerEventData& data_) override;
    void Deserialize(FieldReader& fields_) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;
    // The content's bounds in the viewport's local space, and the viewport's rectangle there.
    bool bounds(Rect& content_, Rect& view_) const;
    // The move that brings the content back inside the clamping limits when placed at `at_`.
    Vec2 clampOffset(Vec2 at_) const;
    bool pointerInView(const PointerEventData& data_, Vec2& local_) const;

  private:
    Ref<GameObject> m_content, m_viewport;
    bool m_horizontal = true, m_vertical = true, m_inertia = true, m_clamped = true;
    float m_deceleration = DEFAULT_DECELERATION;
    Vec2 m_velocity;
    bool m_dragging = false;
    Vec2 m_pointerStart, m_contentStart, m_prevPosition;
    bool m_hasPrev = false;
};

}  // namespace mirabelto
