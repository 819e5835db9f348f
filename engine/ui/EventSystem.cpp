/*
 * Tracks the enabled dispatchers in one shared list and picks the one in charge anew at each call,
 * so switching one off hands over to the next without further steps.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/HierarchyOrder.h"

namespace mirabelto {
namespace {
// Enabled dispatchers; OnDisable always runs before one is destroyed, so nothing dangles.
std::vector<EventSystem*>& enabledSystems() {
    static std::vector<EventSystem*> list;
    return list;
}
}  // namespace

EventSystem* EventSystem::current() {
    auto& list = enabledSystems();
    if (list.empty()) return nullptr;
    if (list.size() == 1) return list.front();
    EventSystem* best = nullptr;
    std::vector<std::size_t> bestKey;
    // Keys compare element by element, so {0, 2} comes before {1}. Enable order decides only
    // between equal keys.
    for (EventSystem* e : list) {
        auto key = HierarchyKey(e->gameObject());
        if (!best || key < bestKey) {
            best = e;
            bestKey = std::move(key);
        }
    }
    return best;
}

void EventSystem::OnEnable() {
    enabledSystems().push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(enabledSystems(), this);
}

}  // namespace mirabelto
