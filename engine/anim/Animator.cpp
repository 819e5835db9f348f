/*
 * Turns requests for a state's pose into changes on the object tree and calls to event handlers.
 * Play records the request in its layer and queues the animator when there is an AnimationSystem;
 * Evaluate then walks the layers, looks up each requested state and hands its clip to ApplyClip,
 * which poses the tree first and dispatches the due events after. Handlers can run any code, so
 * the animator, its controller and its layers may have changed whenever one returns.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldReader.h"

namespace mirabelto {

void Animator::Deserialize(FieldReader& fields_) {
    std::string path;
    if (!fields_.Read("controller", path)) return;
    auto controller = Engine::Get().assets().Load<AnimatorController>("Animator/" + path);
    if (!controller) fields_.Error("no animator controller \"Animator/" + path + "\"");
    SetController(std::move(controller));
}

// Replacing the layers also drops their event cursors, so no position in the old controller's
// clips carries over. Layers above 0 are made again when Play asks for them.
Animator& Animator::SetController(std::shared_ptr<AnimatorController> controller_) {
    m_controller = std::move(controller_);
    m_layers.assign(1, Layer());
    return *this;
}

bool Animator::HasState(const std::string& state_) const {
    return m_controller && m_controller->FindState(state_) != nullptr;
}

std::vector<std::shared_ptr<AnimationClip>> Animator::Clips() const {
    return m_controller ? m_controller->Clips() : std::vector<std::shared_ptr<AnimationClip>>{};
}

void Animator::Play(const std::string& state_, int layer_, float normalizedTime_) {
    if (layer_ < 0 || layer_ >= MaxLayers) {
        Log::Error("Animator on \"" + gameObject().name() + "\": layer " + std::to_string(layer_) +
                   " is out of range; ignored");
        return;
    }
    // Layers are made on demand: Play on layer 3 of a fresh animator grows the list from 1 to 4,
    // and layers 1 and 2 simply have no request.
    if (std::size_t(layer_) >= m_layers.size()) m_layers.resize(std::size_t(layer_) + 1);
    Layer& layer = m_layers[std::size_t(layer_)];
    layer.requestedState = state_;
    layer.requestedTime = std::clamp(normalizedTime_, 0.0f, 1.0f);
    layer.pending = true;
    // Without an engine the request stays pending until Evaluate is called.
    if (!Engine::Exists()) return;
    if (auto* system = Engine::Get().GetSystem<AnimationSystem>())
        system->Queue(*this);
    else
        Evaluate();
}

const std::string& Animator::shownState(int layer_) const {
    static const std::string None;
    return layer_ >= 0 && std::size_t(layer_) < m_layers.size() ? m_layers[std::size_t(layer_)].shownState
                                                                : None;
}

float Animator::shownTime(int layer_) const {
    return layer_ >= 0 && std::size_t(layer_) < m_layers.size() ? m_layers[std::size_t(layer_)].shownTime
                                                                : 0.0f;
}

bool Animator::HasPendingPose() const {
    return std::any_of(m_layers.begin(), m_layers.end(), [](const Layer& l_) { return l_.pending; });
}

void Animator::Evaluate() {
    if (!isActiveAndEnabled()) return;
    Ref<Animator> self(this);
    // Size and layer are read afresh each round because a handler may call Play and grow the list.
    // With an AnimationSystem, a request it makes for a higher layer is served in this same loop;
    // one for the current or a lower layer stays pending.
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (!m_layers[i].pending) continue;
        evaluateLayer(m_layers[i]);
        // An event may have destroyed us or switched us off; the rest waits (or goes).
        if (!self || !isActiveAndEnabled()) return;
    }
}

void Animator::evaluateLayer(Layer& layer_) {
    // Cleared before any event runs, so a handler that calls Play on this same layer sets it again
    // and its request is not lost.
    layer_.pending = false;
    const AnimatorState* state = m_controller ? m_controller->FindState(layer_.requestedState) : nullptr;
    if (!state) {
        // The prefix keeps a state and an event of the same name apart in the one set.
        if (m_reported.insert("state:" + layer_.requestedState).second)
            Log::Error("Animator on \"" + gameObject().name() + "\": no state \"" + layer_.requestedState +
                       "\"");
        return;
    }
    if (!state->clip) return;  // the controller already said its clip is missing
    // The cursor counts through the events of one clip, so another state must start it over.
    // Asking for the same state at the same time keeps it and fires nothing new.
    if (layer_.shownState != state->name) layer_.cursor.Restart();
    layer_.shownState = state->name;
    layer_.shownTime = layer_.requestedTime;
    // The clip is shared by the controller, which may be replaced by an event handler.
    std::shared_ptr<AnimationClip> clip = state->clip;
    // A normalized 0.25 on a 2 second clip shows second 0.5.
    ApplyClip(*clip, layer_.requestedTime * clip->length(), layer_.cursor);
}

void Animator::ApplyClip(const AnimationClip& clip_, float seconds_, EventCursor& cursor_) {
    Ref<Animator> self(this);
    ApplyClipPose(clip_, gameObject(), seconds_);
    // The due list is complete before the first handler runs and cursor_ is not used afterwards,
    // so a handler may resize the layer list that holds it.
    for (const AnimationEvent* e : cursor_.MoveTo(clip_, seconds_)) {
        if (!self) return;
        DispatchEvent(e->function);
    }
}

Animator& Animator::SetEventHandler(const std::string& name_, std::function<void()> handler_) {
    if (handler_)
        m_handlers[name_] = std::move(handler_);
    else
        m_handlers.erase(name_);
    return *this;
}

void Animator::DispatchEvent(const std::string& name_) {
    Ref<Animator> self(this);
    bool taken = false;
    if (auto it = m_handlers.find(name_); it != m_handlers.end() && it->second) {
        auto handler = it->second;  // the handler may replace itself
        handler();
        taken = true;
        if (!self) return;
    }
    // Refs first: a receiver may add or destroy components while we walk them.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : gameObject().components())
        if (c->Alive() && dynamic_cast<AnimationEventReceiver*>(c.get())) receivers.emplace_back(c.get());
    // The call stands before "taken" in the expression, so a receiver that took the event does not
    // keep the later ones from being asked.
    for (auto& r : receivers)
        if (Component* c = r.Get())
            taken = dynamic_cast<AnimationEventReceiver*>(c)->OnAnimationEvent(name_) || taken;
    if (!self) return;
    if (!taken && m_reported.insert("event:" + name_).second)
        Log::Error("Animator on \"" + gameObject().name() + "\": nothing takes the event \"" + name_ + "\"");
}

}  // namespace mirabelto
