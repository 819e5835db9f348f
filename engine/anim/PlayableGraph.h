// Direct clip playback, outside any controller state: a graph holds clip nodes and outputs; an
// output is bound to an Animator and shows its source node's clip. While the graph plays, the
// AnimationSystem advances every clip node by the frame time in the late stage of each frame
// (starting with the frame the graph was played in) and applies the outputs' poses, with events.
//
// Handles are cheap values. Destroy() on the graph ends it and invalidates every handle to it, its
// nodes and outputs; Destroy() on a node removes it (an output showing it shows nothing). Calls on
// invalid handles do nothing and report empty values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/ClipPose.h"
#include "engine/assets/AnimationClip.h"
#include "engine/core/Ref.h"

namespace mirabelto {

class Animator;

struct ClipNodeData {
    std::shared_ptr<AnimationClip> clip;
    float time = 0;  // seconds played
    EventCursor cursor;
};

struct OutputData {
    std::string name;
    Ref<Animator> target;
    std::weak_ptr<ClipNodeData> source;
};

struct PlayableGraphData {
    std::string name;
    bool playing = false;
    bool destroyed = false;
    std::vector<std::shared_ptr<ClipNodeData>> clips;
    std::vector<std::shared_ptr<OutputData>> outputs;
};

class AnimationClipPlayable {
  public:
    AnimationClipPlayable() = default;
    bool IsValid() const;
    void Destroy();
    float time() const;
    AnimationClipPlayable& SetTime(float seconds_);
    std::shared_ptr<AnimationClip> clip() const;
    // Its clip's length has been played.
    bool IsDone() const;

  private:
    friend class PlayableGraph;
    friend class AnimationPlayableOutput;
    std::weak_ptr<PlayableGraphData> m_graph;
    std::weak_ptr<ClipNodeData> m_node;
};

class AnimationPlayableOutput {
  public:
    AnimationPlayableOutput() = default;
    bool IsValid() const;
    const std::string& name() const;
    Animator* target() const;
    AnimationPlayableOutput& SetTarget(Animator* animator_);
    // The node must belong to the same graph; an invalid node clears the source.
    AnimationPlayableOutput& SetSourcePlayable(const AnimationClipPlayable& node_);

  private:
    friend class PlayableGraph;
    std::weak_ptr<PlayableGraphData> m_graph;
    std::weak_ptr<OutputData> m_output;
};

class PlayableGraph {
  public:
    PlayableGraph() = default;
    // A new stopped graph, registered with the engine's AnimationSystem when there is one.
    static PlayableGraph Create(std::string name_);

    bool IsValid() const { return m_data && !m_data->destroyed; }
    void Destroy();
    const std::string& name() const;

    AnimationPlayableOutput CreateOutput(std::string name_, Animator* target_);
    // An invalid handle when the clip is null.
    AnimationClipPlayable CreateClipPlayable(std::shared_ptr<AnimationClip> clip_);

    void Play();
    void Stop();
    bool IsPlaying() const { return IsValid() && m_data->playing; }
    // Every output's source clip has played its length (true when no output has a source, so a
    // waiter never hangs on an empty graph); false for an invalid graph.
    bool IsDone() const;

    // Advances a playing graph by `dt_` and applies its outputs (the AnimationSystem calls this).
    void Evaluate(float dt_) { Advance(m_data, dt_); }
    static void Advance(const std::shared_ptr<PlayableGraphData>& graph_, float dt_);

  private:
    std::shared_ptr<PlayableGraphData> m_data;
};

}  // namespace mirabelto
