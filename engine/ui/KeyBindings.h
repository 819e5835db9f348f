// Keys bound to a screen's named buttons. A screen carries one KeyBindings component, e.g.
//   { "type": "KeyBindings", "keys": { "Space": "BtnStart", "Return": "BtnStart", "Escape": "@quit" } }
// A key press becomes a press of the first active object of that name (under the bindings' own
// object first, then anywhere) through the same
// hit-testing as a tap, so whatever blocks a tap (an input lock, a cover) blocks the key too.
// "@quit" asks the program to quit, and only while input is enabled. A key may also be bound in code
// to an action (BindAction): it runs only while input is enabled, and controller stand-ins reach it
// like any object. When several screens bind
// the same key, the one enabled last wins. While a modal overlay canvas is up, only bindings inside
// an overlay count, and every other key is swallowed.
// Game-controller buttons arrive as keys named "Pad…" (engine/input/PadButtons.h). A screen may bind
// them by name; a button it does not bind takes the target of the key it stands for (A the target
// of "Return" or "Space", B of "Escape", the shoulders and the D-pad's sides of "Left" and "Right"),
// except that a stand-in never quits: "@quit" is reached only by the key itself or a pad button
// bound to it by name.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"

namespace mirabelto {

class KeyBindings final : public Component {
    MIRABELTO_COMPONENT(KeyBindings)
  public:
    KeyBindings& Bind(const std::string& key_, const std::string& target_) {
        m_keys[key_] = target_;
        m_actions.erase(key_);
        return *this;
    }
    KeyBindings& BindAction(const std::string& key_, std::function<void()> action_) {
        m_actions[key_] = std::move(action_);
        m_keys.erase(key_);
        return *this;
    }
    // The action bound to a key (for a controller button, possibly through the key it stands
    // for), or nullptr.
    const std::function<void()>* ActionOf(const std::string& key_) const;
    // The bound target for a key (for a controller button, possibly through the key it stands
    // for), or "" when the key is not bound here.
    std::string TargetOf(const std::string& key_) const;
    void Deserialize(FieldReader& fields_) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::map<std::string, std::string> m_keys;
    std::map<std::string, std::function<void()>> m_actions;
};

// Turns key events into presses of bound objects. Installed by InstallKeyBindings (after InstallUi).
class KeyBindingSystem final : public EngineSystem {
  public:
    bool OnInput(const InputEvent& event_) override;
    void Enabled(KeyBindings* bindings_);
    void Disabled(KeyBindings* bindings_);

  private:
    std::vector<Ref<KeyBindings>> m_active;  // in the order they were enabled
};

KeyBindingSystem& InstallKeyBindings(Engine& engine_);

}  // namespace mirabelto
