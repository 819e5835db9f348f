// Maps the type names used in scene and template files to component classes. Every component
// type registers once (the engine's own in RegisterEngineComponents, the game's in its own list).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"

// Declares the registered type name of a component class.
#define MIRABELTO_COMPONENT(Name)              \
  public:                                      \
    static constexpr const char* TYPE = #Name; \
    const char* TypeName() const override {    \
        return TYPE;                           \
    }

namespace mirabelto {

class ComponentRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    void Register() {
        m_factories[T::TYPE] = [] { return std::make_unique<T>(); };
    }
    void Register(const std::string& name_, Factory factory_) { m_factories[name_] = std::move(factory_); }
    bool Has(const std::string& name_) const { return m_factories.count(name_) != 0; }
    // nullptr for an unknown name.
    std::unique_ptr<Component> Create(const std::string& name_) const;

  private:
    std::map<std::string, Factory> m_factories;
};

}  // namespace mirabelto
