// Plays a clip on an object's Animator directly, outside its controller's states, through a
// playable graph, and calls back once the clip's length has played. One per object; Get attaches
// it and sets up its graph (an output named "output" bound to the object's Animator) on first use.
#pragma once

#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/PlayableGraph.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto::game {

class AnimatorHelperPlayable final : public Behaviour {
    MIRABELTO_COMPONENT(AnimatorHelperPlayable)

  public:
    // Every call binds the helper (and its output) to the object's current Animator.
    static AnimatorHelperPlayable* Get(Animator* animator_);
    static AnimatorHelperPlayable* Get(GameObject* object_);

    // Plays "Animator/" + clipName_. The callback runs in the first frame (the calling one
    // included) that finds the graph done; at once when the Animator has no controller or the
    // clip is missing. A clip node left from an earlier call is destroyed first.
    void Play(const std::string& clipName_, std::function<void()> callback_ = {});

    const PlayableGraph& graph() const { return m_graph; }
    const AnimationPlayableOutput& output() const { return m_output; }

  protected:
    void OnDestroy() override;

  private:
    void bind(Animator* animator_);
    Routine waitDone(std::function<void()> callback_);

    Ref<Animator> m_anim;
    PlayableGraph m_graph;
    AnimationPlayableOutput m_output;
    AnimationClipPlayable m_clipPlayable;
};

}  // namespace mirabelto::game
