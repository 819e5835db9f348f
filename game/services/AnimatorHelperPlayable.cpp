/*
 * Keeps one graph and one output per component and gives the output a new clip node for each clip
 * played. The graph is created only in bind, which Get calls, so a helper has to be obtained
 * through Get before Play. Play starts the graph, and a routine polls it until it is done, then
 * runs the callback.
 */
#include "game/services/AnimatorHelperPlayable.h"

#include "engine/core/GameObject.h"
#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

AnimatorHelperPlayable* AnimatorHelperPlayable::Get(Animator* animator_) {
    return animator_ ? Get(&animator_->gameObject()) : nullptr;
}

AnimatorHelperPlayable* AnimatorHelperPlayable::Get(GameObject* object_) {
    if (!object_) return nullptr;
    auto* helper = object_->GetComponent<AnimatorHelperPlayable>();
    if (!helper) helper = object_->AddComponent<AnimatorHelperPlayable>();
    helper->bind(object_->GetComponent<Animator>());
    return helper;
}

void AnimatorHelperPlayable::bind(Animator* animator_) {
    m_anim = animator_;
    if (!m_graph.IsValid()) {
        m_graph = PlayableGraph::Create("AnimatorHelperPlayable");
        m_output = m_graph.CreateOutput("output", animator_);
    }
    m_output.SetTarget(animator_);
}

void AnimatorHelperPlayable::Play(const std::string& clipName_, std::function<void()> callback_) {
    if (!m_anim || !m_anim->controller()) {
        if (callback_) callback_();
        return;
    }
    // Happens before the new clip is looked up, so a missing clip still removes the earlier node.
    if (m_clipPlayable.IsValid()) m_clipPlayable.Destroy();
    auto clip = AppResourceManager::LoadAnimationClip(clipName_);
    if (!clip) {
        // Already logged as missing; waiting for a clip that will never play would hang the caller.
        if (callback_) callback_();
        return;
    }
    m_clipPlayable = m_graph.CreateClipPlayable(std::move(clip));
    m_output.SetSourcePlayable(m_clipPlayable);
    m_graph.Play();
    StartRoutine(waitDone(std::move(callback_)));
}

// A routine left from an earlier Play polls this same graph, so its callback waits for the newer
// clip too.
Routine AnimatorHelperPlayable::waitDone(std::function<void()> callback_) {
    while (!m_graph.IsDone()) co_await NextFrame();
    if (callback_) callback_();
}

void AnimatorHelperPlayable::OnDestroy() {
    if (m_graph.IsValid()) m_graph.Destroy();
}

}  // namespace mirabelto::game
