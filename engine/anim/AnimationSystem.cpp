#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/anim/PlayableGraph.h"

namespace mirabelto {

void AnimationSystem::Queue(Animator& animator_) {
    if (animator_.m_queued) return;
    animator_.m_queued = true;
    m_queue.emplace_back(&animator_);
}

void AnimationSystem::AddGraph(const std::shared_ptr<PlayableGraphData>& graph_) {
    m_graphs.push_back(graph_);
}

void AnimationSystem::OnLateFrame() {
    std::vector<Ref<Animator>> queue;
    queue.swap(m_queue);
    for (auto& ref : queue) {
        Animator* a = ref.Get();
        if (!a) continue;
        a->m_queued = false;
        a->Evaluate();
        // Inactive animators keep their request for the frame they come back; events that queued
        // the animator again during Evaluate have already put it back.
        if (ref && a->HasPendingPose()) Queue(*a);
    }

    const float dt = Engine::Get().DeltaTime();
    std::vector<std::shared_ptr<PlayableGraphData>> graphs;
    std::erase_if(m_graphs, [&](const std::weak_ptr<PlayableGraphData>& w_) {
        auto g = w_.lock();
        if (!g || g->destroyed) return true;
        graphs.push_back(std::move(g));
        return false;
    });
    // A graph created during this pass waits for the next frame, like a routine.
    for (auto& g : graphs) PlayableGraph::Advance(g, dt);
}

void InstallAnimation(Engine& engine_) {
    if (!engine_.GetSystem<AnimationSystem>()) engine_.AddSystem(std::make_unique<AnimationSystem>());
}

}  // namespace mirabelto
