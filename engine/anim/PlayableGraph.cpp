/*
 * Plays clips by letting node times run and showing them through Animators. The graph's data owns
 * its nodes and outputs, while the node and output handles hold weak pointers and check them on
 * each call. The AnimationSystem also holds the graph weakly, so a graph lives as long as some
 * PlayableGraph value does. Advance moves the node times first and then gives each output's clip
 * to its Animator, whose event handlers may call back into the graph.
 */
#include "engine/anim/PlayableGraph.h"

#include <algorithm>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace mirabelto {
namespace {
// Names are returned by reference, so an invalid handle needs a string that outlives the call.
const std::string NoName;

// The flag matters besides the pointer: a destroyed graph's data stays in memory while a
// PlayableGraph value still holds it.
bool alive(const std::weak_ptr<PlayableGraphData>& graph_) {
    auto g = graph_.lock();
    return g && !g->destroyed;
}
}  // namespace

// --- clip node ---

bool AnimationClipPlayable::IsValid() const {
    return alive(m_graph) && !m_node.expired();
}

void AnimationClipPlayable::Destroy() {
    auto g = m_graph.lock();
    auto n = m_node.lock();
    if (!g || !n) return;
    // This removes the owning pointer. An output that showed the node keeps a weak one, which no
    // longer locks, and Advance passes over it.
    std::erase(g->clips, n);
    m_node.reset();
}

float AnimationClipPlayable::time() const {
    auto n = m_node.lock();
    return n && IsValid() ? n->time : 0.0f;
}

AnimationClipPlayable& AnimationClipPlayable::SetTime(float seconds_) {
    if (auto n = m_node.lock(); n && IsValid()) {
        n->time = std::max(0.0f, seconds_);
        // Arms the events again, so a jump forward also fires those before the new time. After
        // SetTime(1) on a 2 second clip, a step of 0.25 shows 1.25 and fires each event up to
        // there.
        n->cursor.Restart();
    }
    return *this;
}

std::shared_ptr<AnimationClip> AnimationClipPlayable::clip() const {
    auto n = m_node.lock();
    return n && IsValid() ? n->clip : nullptr;
}

bool AnimationClipPlayable::IsDone() const {
    auto n = m_node.lock();
    return n && IsValid() && n->time >= n->clip->length();
}

// --- output ---

bool AnimationPlayableOutput::IsValid() const {
    return alive(m_graph) && !m_output.expired();
}

const std::string& AnimationPlayableOutput::name() const {
    auto o = m_output.lock();
    return o && IsValid() ? o->name : NoName;
}

Animator* AnimationPlayableOutput::target() const {
    auto o = m_output.lock();
    return o && IsValid() ? o->target.Get() : nullptr;
}

AnimationPlayableOutput& AnimationPlayableOutput::SetTarget(Animator* animator_) {
    if (auto o = m_output.lock(); o && IsValid()) o->target = animator_;
    return *this;
}

AnimationPlayableOutput& AnimationPlayableOutput::SetSourcePlayable(const AnimationClipPlayable& node_) {
    auto o = m_output.lock();
    if (!o || !IsValid()) return *this;
    // A node's time is moved by its own graph alone, so a node of another graph is refused and
    // clears the source.
    const bool sameGraph = node_.IsValid() && node_.m_graph.lock() == m_graph.lock();
    o->source = sameGraph ? node_.m_node : std::weak_ptr<ClipNodeData>();
    return *this;
}

// --- graph ---

PlayableGraph PlayableGraph::Create(std::string name_) {
    PlayableGraph graph;
    graph.m_data = std::make_shared<PlayableGraphData>();
    graph.m_data->name = std::move(name_);
    if (Engine::Exists())
        if (auto* system = Engine::Get().GetSystem<AnimationSystem>()) system->AddGraph(graph.m_data);
    return graph;
}

void PlayableGraph::Destroy() {
    if (!IsValid()) return;
    // Set before the lists are emptied because Advance works on a copy of the outputs and stops at
    // this flag.
    m_data->destroyed = true;
    m_data->playing = false;
    m_data->clips.clear();
    m_data->outputs.clear();
}

const std::string& PlayableGraph::name() const {
    return IsValid() ? m_data->name : NoName;
}

AnimationPlayableOutput PlayableGraph::CreateOutput(std::string name_, Animator* target_) {
    AnimationPlayableOutput out;
    if (!IsValid()) return out;
    auto o = std::make_shared<OutputData>();
    o->name = std::move(name_);
    o->target = target_;
    m_data->outputs.push_back(o);
    out.m_graph = m_data;
    out.m_output = o;
    return out;
}

AnimationClipPlayable PlayableGraph::CreateClipPlayable(std::shared_ptr<AnimationClip> clip_) {
    AnimationClipPlayable node;
    if (!IsValid() || !clip_) return node;
    auto n = std::make_shared<ClipNodeData>();
    n->clip = std::move(clip_);
    m_data->clips.push_back(n);
    node.m_graph = m_data;
    node.m_node = n;
    return node;
}

void PlayableGraph::Play() {
    if (IsValid()) m_data->playing = true;
}

void PlayableGraph::Stop() {
    // Node times are kept, so a later Play goes on from where the graph stopped.
    if (IsValid()) m_data->playing = false;
}

bool PlayableGraph::IsDone() const {
    if (!IsValid()) return false;
    // Looks at nodes that an output shows; a clip node without an output does not hold the graph
    // back.
    for (const auto& o : m_data->outputs)
        if (auto n = o->source.lock(); n && n->time < n->clip->length()) return false;
    return true;
}

void PlayableGraph::Advance(const std::shared_ptr<PlayableGraphData>& graph_, float dt_) {
    if (!graph_ || graph_->destroyed || !graph_->playing) return;
    // Each node moves on, shown or not. An output whose Animator is inactive therefore catches up
    // when it returns, and the events passed meanwhile fire together.
    for (auto& n : graph_->clips) n->time += dt_;
    // Copies: an event handler may destroy nodes, outputs or the whole graph.
    auto outputs = graph_->outputs;
    for (auto& o : outputs) {
        if (graph_->destroyed) return;
        auto n = o->source.lock();
        Animator* a = o->target.Get();
        if (!n || !a || !a->isActiveAndEnabled()) continue;
        // The node's time runs on past the end while the shown time stops there: 1.3 on a 1 second
        // clip shows 1, so the last pose is held. Outputs that share a node share its cursor, and
        // an event fires on the first of them to reach it.
        a->ApplyClip(*n->clip, std::min(n->time, n->clip->length()), n->cursor);
    }
}

}  // namespace mirabelto
