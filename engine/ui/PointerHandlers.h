// Pointer callbacks a component receives when it implements these interfaces. The UiSystem sends
// each event to the first object up the hierarchy from the hit graphic that has an active and
// enabled component implementing the interface, and then to every such component of that object.
//
// Sequence of one press: PointerDown -> (BeginDrag -> Drag... once the pointer has moved past the
// drag threshold) -> PointerUp -> PointerClick (only when released over the same click handler
// and no other object took the drag) -> EndDrag.
#pragma once

#include "engine/core/Math.h"

namespace mirabelto {

class Canvas;
class GameObject;

struct PointerEventData {
    // Canvas units (y-up, origin bottom-left) of the canvas that was hit at the press (of the
    // front canvas when nothing was hit).
    Vec2 position;                       // where the pointer is now
    Vec2 pressPosition;                  // where it went down
    Vec2 delta;                          // movement since the previous event (a release: the last move's)
    Vec2 screenPosition;                 // viewport pixels, y-down
    Vec2 pressScreenPosition;            // viewport pixels, y-down
    Canvas* canvas = nullptr;            // valid during the call only
    GameObject* pointerPress = nullptr;  // the object that took the press, if any (this call only)
    GameObject* pointerDrag = nullptr;   // the object that takes the drag, if any (this call only)
    bool dragging = false;

    // The whole movement since the press.
    Vec2 TotalDelta() const { return position - pressPosition; }
};

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data_) = 0;
};

class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data_) = 0;
};

class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data_) = 0;
};

class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data_) = 0;
};

class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data_) = 0;
};

// Receives the end of a drag; data_.delta is the last step and TotalDelta() the whole movement.
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data_) = 0;
};

}  // namespace mirabelto
