/*
 * Looks up the factory stored under a type name and calls it.
 */
#include "engine/core/ComponentRegistry.h"

namespace mirabelto {

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name_) const {
    auto it = m_factories.find(name_);
    return it == m_factories.end() ? nullptr : it->second();
}

}  // namespace mirabelto
