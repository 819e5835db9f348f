// Order of objects across all loaded scenes: scene load order (the persistent scene first), then
// depth-first hierarchy order. Used to break ties between canvases, sprite displays and dispatchers.
#pragma once

#include <cstddef>
#include <vector>

namespace mirabelto {

class GameObject;

// A key that compares lexicographically in that order. Objects of unloaded scenes sort last.
std::vector<std::size_t> HierarchyKey(const GameObject& object_);

}  // namespace mirabelto
