// Callbacks for pointer events by kind, for objects that want more than a click (a press that
// starts something, a drag that steers it). Entries run in the order they were added.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/PointerHandlers.h"

namespace mirabelto {

enum class PointerEventKind { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };

class EventTrigger final : public Component,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler {
    MIRABELTO_COMPONENT(EventTrigger)
  public:
    using Callback = std::function<void(PointerEventData&)>;

    EventTrigger& AddEntry(PointerEventKind kind_, Callback callback_);
    EventTrigger& Clear();
    std::size_t entryCount() const { return m_entries.size(); }
    // Whether an entry of that kind exists. The dispatcher only treats the trigger as a handler of
    // the kinds it has entries for, so a trigger with a press entry does not swallow the drags of
    // a scroll view behind it.
    bool Handles(PointerEventKind kind_) const;

    void OnPointerDown(PointerEventData& data_) override { fire(PointerEventKind::PointerDown, data_); }
    void OnPointerUp(PointerEventData& data_) override { fire(PointerEventKind::PointerUp, data_); }
    void OnPointerClick(PointerEventData& data_) override { fire(PointerEventKind::PointerClick, data_); }
    void OnBeginDrag(PointerEventData& data_) override { fire(PointerEventKind::BeginDrag, data_); }
    void OnDrag(PointerEventData& data_) override { fire(PointerEventKind::Drag, data_); }
    void OnEndDrag(PointerEventData& data_) override { fire(PointerEventKind::EndDrag, data_); }

  private:
    void fire(PointerEventKind kind_, PointerEventData& data_);

    struct Entry {
        PointerEventKind kind;
        Callback callback;
    };
    std::vector<Entry> m_entries;
};

}  // namespace mirabelto
