// The animation pass of the frame (the engine's late stage, after LateUpdate): applies the poses
// Animators were asked for during the frame, then advances every playing PlayableGraph by the
// frame time and applies its clips. The host installs it once with InstallAnimation.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace mirabelto {

class Animator;
struct PlayableGraphData;

class AnimationSystem final : public EngineSystem {
  public:
    // Animator::Play queues the animator; each animator is queued at most once.
    void Queue(Animator& animator_);
    // PlayableGraph::Create registers its graph; destroyed or dropped graphs leave by themselves.
    void AddGraph(const std::shared_ptr<PlayableGraphData>& graph_);

    void OnLateFrame() override;

  private:
    std::vector<Ref<Animator>> m_queue;
    std::vector<std::weak_ptr<PlayableGraphData>> m_graphs;
};

// Adds the AnimationSystem to the engine (once; later calls do nothing).
void InstallAnimation(Engine& engine_);

}  // namespace mirabelto
