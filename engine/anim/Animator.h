// Shows poses of an AnimatorController's states on its object and fires the clips' events.
// Template field: "controller": "Fade/FadeOn" (a controller under "Animator/").
//
// Play(state, layer, normalizedTime) asks for the state's pose at normalizedTime (0..1 of the
// clip's length; values outside are clamped). The pose is applied in the late stage of the frame
// by the AnimationSystem, after LateUpdate and before drawing, so the last request of a frame wins
// and its events fire then. Without an AnimationSystem (tools, bare tests) it is applied at once.
// A request for an inactive Animator waits until it is active again. The animator does not advance
// time on its own: whoever plays it says which time to show, every frame it wants a new pose.
// Layers are applied in ascending order, each keeping its own state and events.
//
// Events: as the shown time of a state moves forward, each event it reaches fires once, in time
// order, even when one request jumps past several. Switching state or moving backwards (a new play
// from the start, the wrap of a loop) arms them all again, and the events up to the new time fire.
// An event goes to the handler registered under its name (SetEventHandler), then to every
// AnimationEventReceiver component on the Animator's object.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/ClipPose.h"
#include "engine/assets/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace mirabelto {

class Animator final : public Component {
    MIRABELTO_COMPONENT(Animator)

  public:
    static constexpr int MaxLayers = 8;

    void Deserialize(FieldReader& fields_) override;

    const std::shared_ptr<AnimatorController>& controller() const { return m_controller; }
    // Forgets the state and pending requests of every layer.
    Animator& SetController(std::shared_ptr<AnimatorController> controller_);
    bool HasState(const std::string& state_) const;
    // The controller's clips in state order; empty without a controller.
    std::vector<std::shared_ptr<AnimationClip>> Clips() const;

    void Play(const std::string& state_, int layer_ = 0, float normalizedTime_ = 0);
    // The state and normalized time last applied on the layer ("" before any).
    const std::string& shownState(int layer_ = 0) const;
    float shownTime(int layer_ = 0) const;
    bool HasPendingPose() const;

    // Applies the pending requests now. The AnimationSystem calls it; nothing happens while the
    // Animator is not active and enabled.
    void Evaluate();
    // Applies a clip directly (the playable graph's output) and fires its due events.
    void ApplyClip(const AnimationClip& clip_, float seconds_, EventCursor& cursor_);

    Animator& SetEventHandler(const std::string& name_, std::function<void()> handler_);
    void DispatchEvent(const std::string& name_);

  private:
    struct Layer {
        std::string requestedState;
        float requestedTime = 0;
        bool pending = false;
        std::string shownState;
        float shownTime = 0;
        EventCursor cursor;
    };
    void evaluateLayer(Layer& layer_);

    std::shared_ptr<AnimatorController> m_controller;
    std::vector<Layer> m_layers = std::vector<Layer>(1);
    std::map<std::string, std::function<void()>> m_handlers;
    std::set<std::string> m_reported;  // names already logged, so a per-frame mistake logs once
    bool m_queued = false;
    friend class AnimationSystem;
};

}  // namespace mirabelto
