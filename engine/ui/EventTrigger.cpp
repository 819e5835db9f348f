#include "engine/ui/EventTrigger.h"

namespace mirabelto {

EventTrigger& EventTrigger::AddEntry(PointerEventKind kind_, Callback callback_) {
    if (callback_) m_entries.push_back({kind_, std::move(callback_)});
    return *this;
}

EventTrigger& EventTrigger::Clear() {
    m_entries.clear();
    return *this;
}

bool EventTrigger::Handles(PointerEventKind kind_) const {
    for (const Entry& e : m_entries)
        if (e.kind == kind_) return true;
    return false;
}

void EventTrigger::fire(PointerEventKind kind_, PointerEventData& data_) {
    // A copy: an entry may clear the trigger or add to it while we walk the list.
    const std::vector<Entry> entries = m_entries;
    for (const Entry& e : entries)
        if (e.kind == kind_ && e.callback) e.callback(data_);
}

}  // namespace mirabelto
