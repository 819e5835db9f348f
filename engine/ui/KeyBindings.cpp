#include "engine/ui/KeyBindings.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/InputEvent.h"
#include "engine/core/Log.h"
#include "engine/input/PadButtons.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace mirabelto {
namespace {
// The first active object of that name under root_ (root_ included), depth first.
GameObject* findActiveIn(GameObject& root_, const std::string& name_) {
    if (!root_.activeInHierarchy()) return nullptr;
    if (root_.name() == name_) return &root_;
    for (std::size_t i = 0; i < root_.childCount(); ++i)
        if (GameObject* found = findActiveIn(*root_.child(i), name_)) return found;
    return nullptr;
}
}  // namespace

std::string KeyBindings::TargetOf(const std::string& key_) const {
    if (auto it = m_keys.find(key_); it != m_keys.end()) return it->second;
    // A controller button reaching "@quit" through a stand-in would end the game on a stray press
    // of B on Home; going back is the most it may do.
    for (std::string_view standIn : pad::StandsFor(key_))
        if (auto it = m_keys.find(std::string(standIn)); it != m_keys.end() && it->second != "@quit")
            return it->second;
    return {};
}

const std::function<void()>* KeyBindings::ActionOf(const std::string& key_) const {
    if (auto it = m_actions.find(key_); it != m_actions.end()) return &it->second;
    // A key this screen binds by name is not taken over by the action of the key it stands for.
    if (m_keys.count(key_)) return nullptr;
    for (std::string_view standIn : pad::StandsFor(key_))
        if (auto it = m_actions.find(std::string(standIn)); it != m_actions.end()) return &it->second;
    return nullptr;
}

void KeyBindings::Deserialize(FieldReader& fields_) {
    const nlohmann::json* keys = fields_.Raw("keys");
    if (!keys) return;
    if (!keys->is_object()) {
        fields_.Error("field keys should map key names to object names");
        return;
    }
    for (auto it = keys->begin(); it != keys->end(); ++it) {
        if (it.value().is_string())
            m_keys[it.key()] = it.value().get<std::string>();
        else
            fields_.Error("key " + it.key() + " should name an object");
    }
}

void KeyBindings::OnEnable() {
    if (auto* system = Engine::Get().GetSystem<KeyBindingSystem>()) system->Enabled(this);
}

void KeyBindings::OnDisable() {
    if (auto* system = Engine::Get().GetSystem<KeyBindingSystem>()) system->Disabled(this);
}

void KeyBindingSystem::Enabled(KeyBindings* bindings_) {
    Disabled(bindings_);
    m_active.emplace_back(bindings_);
}

void KeyBindingSystem::Disabled(KeyBindings* bindings_) {
    std::erase_if(m_active, [bindings_](const Ref<KeyBindings>& r_) { return !r_ || r_.Get() == bindings_; });
}

bool KeyBindingSystem::OnInput(const InputEvent& event_) {
    if (event_.kind != InputEvent::Kind::Key) return false;
    const bool modal = Canvas::ModalOverlayUp();
    for (auto it = m_active.rbegin(); it != m_active.rend(); ++it) {
        KeyBindings* b = it->Get();
        if (!b || !b->isActiveAndEnabled()) continue;
        if (modal && !Canvas::InOverlay(b->gameObject())) continue;
        UiSystem* ui = Engine::Get().GetSystem<UiSystem>();
        if (const std::function<void()>* action = b->ActionOf(event_.key)) {
            // Copied: the action may well remove this binding (a screen closing itself).
            if (std::function<void()> run = *action; run && ui && ui->inputEnabled()) run();
            return true;
        }
        const std::string target = b->TargetOf(event_.key);
        if (target.empty()) continue;
        if (target == "@quit") {
            if (ui && ui->inputEnabled()) Engine::Get().RequestQuit();
        } else if (ui) {
            // Its own screen's object first: two open dialogs both have a "BtnClose".
            if (GameObject* own = findActiveIn(b->gameObject(), target))
                ui->PressObject(*own);
            else
                ui->PressObject(target);
        }
        return true;
    }
    // A modal overlay swallows the keys it does not bind, so nothing below reacts to them.
    return modal;
}

KeyBindingSystem& InstallKeyBindings(Engine& engine_) {
    if (auto* existing = engine_.GetSystem<KeyBindingSystem>()) return *existing;
    return engine_.AddSystem(std::make_unique<KeyBindingSystem>());
}

}  // namespace mirabelto
