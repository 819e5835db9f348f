/*
 * Owns the running world and moves it on one frame at a time. Frame handles main-thread tasks and
 * scene changes first, then input, pending starts, fixed steps, updates, routines and late
 * updates, and last drawing and end-of-frame work. Destroy runs the callbacks and empties the
 * handles at once, but only parks the memory, which goes at the end of Frame, so that code still
 * running on a destroyed object keeps a valid pointer.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/InputEvent.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Trace.h"

namespace mirabelto {
namespace {
Engine* g_engine = nullptr;
}

Engine::Engine() {
    assert(!g_engine && "only one Engine at a time");
    // Set before the members are built, so Get already works inside their constructors.
    g_engine = this;
    m_registry = std::make_unique<ComponentRegistry>();
    m_assets = std::make_unique<AssetStore>();
    m_scenes = std::make_unique<SceneManager>(*this);
}

// The order matters: objects go while systems, scenes and assets still exist, so OnDestroy can use
// them, and the global pointer is cleared last so that Get works until then.
Engine::~Engine() {
    m_mainThread->Clear();
    m_routines.KillAll();
    DestroyAllObjects();
    m_systems.clear();
    m_systemIndex.clear();
    m_scenes.reset();
    m_assets.reset();
    g_engine = nullptr;
}

Engine& Engine::Get() {
    assert(g_engine && "no Engine exists");
    return *g_engine;
}

bool Engine::Exists() {
    return g_engine != nullptr;
}

GameObject* Engine::CreateObject(std::string name_, Scene* scene_, bool rect_) {
    Scene& scene = scene_ ? *scene_ : m_scenes->SceneForNewObjects();
    auto obj = std::make_unique<GameObject>(std::move(name_), rect_);
    GameObject* raw = obj.get();
    raw->m_scene = &scene;
    // The scene owns the object from here on; the caller gets a borrowed pointer.
    scene.m_roots.push_back(std::move(obj));
    return raw;
}

void Engine::Destroy(GameObject* object_) {
    if (!object_ || object_->m_destroyed) return;
    // Deactivation comes first, while nothing in the subtree is marked destroyed yet.
    if (object_->activeInHierarchy()) object_->propagateActivation(false);
    // OnDestroy on the whole subtree, parents first, then every handle goes empty at once.
    std::vector<GameObject*> subtree{object_};
    // The list grows while it is walked by index, so each added child has its own children added
    // in turn. References into it would not survive the growth.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (auto& child : subtree[i]->m_children) subtree.push_back(child.get());
    for (GameObject* o : subtree) {
        o->m_destroyed = true;
        GameObject::hierarchyChanged();
        for (auto& c : o->m_components) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) m_routines.KillOwnedBy(b);
            if (!c->m_destroyed) {
                // Set before the callback, so that destroying the same component again from its
                // OnDestroy returns at once.
                c->m_destroyed = true;
                if (c->m_awoken) c->OnDestroy();
                c->markDead();
            }
        }
    }
    // Object handles are emptied only after the last OnDestroy, so those callbacks can still reach
    // the objects of the subtree.
    for (GameObject* o : subtree) o->markDead();
    if (auto self = object_->detach()) Bury(std::move(self));
}

void Engine::Destroy(Component* component_) {
    if (!component_ || component_->m_destroyed) return;
    GameObject& owner = *component_->m_gameObject;
    if (auto* b = dynamic_cast<Behaviour*>(component_)) m_routines.KillOwnedBy(b);
    // A component that never had OnEnable, or already had OnDisable, gets no OnDisable here.
    if (component_->m_enabledCalled) {
        component_->m_enabledCalled = false;
        component_->OnDisable();
    }
    component_->m_destroyed = true;
    if (component_->m_awoken) component_->OnDestroy();
    component_->markDead();
    auto& list = owner.m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p_) { return p_.get() == component_; });
    if (it != list.end()) {
        // Ownership moves to the parked list before the slot is erased; erasing first would free a
        // component that may be destroying itself from one of its own methods.
        Bury(std::move(*it));
        list.erase(it);
    }
}

void Engine::DontDestroyOnLoad(GameObject* object_) {
    if (!object_) return;
    // The whole tree moves, even when a child was passed, because a scene holds only roots.
    GameObject& root = object_->Root();
    Scene& target = m_scenes->persistentScene();
    if (root.m_scene == &target) return;
    auto self = root.detach();
    if (!self) return;
    target.m_roots.push_back(std::move(self));
    root.setSceneRecursive(&target);
}

GameObject* Engine::Find(const std::string& name_) const {
    std::vector<Scene*> scenes = m_scenes->loadedScenes();
    scenes.push_back(&m_scenes->persistentScene());
    // Root by root, each breadth first, so a shallow object wins over a deeper one of its tree.
    // Only the children of active objects are queued, so an object is active in the hierarchy when
    // it is itself (the walk up to the root, per object, was most of a search's cost).
    static thread_local std::vector<GameObject*> queue;
    for (Scene* s : scenes) {
        for (GameObject* root : s->GetRootGameObjects()) {
            if (!root->activeInHierarchy()) continue;
            // Reusing one queue keeps its memory from search to search.
            queue.assign(1, root);
            for (std::size_t i = 0; i < queue.size(); ++i) {
                GameObject* o = queue[i];
                if (o->name() == name_) return o;
                for (auto& c : o->children())
                    if (c->activeSelf() && !c->destroyed()) queue.push_back(c.get());
            }
        }
    }
    return nullptr;
}

void Engine::RegisterBehaviour(Behaviour* behaviour_) {
    m_behaviours.push_back(behaviour_);
}

void Engine::QueueStart(Behaviour* behaviour_) {
    m_pendingStart.emplace_back(behaviour_);
}

void Engine::Bury(std::unique_ptr<GameObject> object_) {
    m_deadObjects.push_back(std::move(object_));
}
void Engine::Bury(std::unique_ptr<Component> component_) {
    m_deadComponents.push_back(std::move(component_));
}

// Skips null, dead and inactive entries at the moment each is reached, so a behaviour disabled or
// destroyed by an earlier one in the same walk is not called.
template <class F>
void Engine::forEachBehaviour(F&& f_) {
    // Index loop over the creation-ordered list; behaviours made during the walk join at the end.
    for (std::size_t i = 0; i < m_behaviours.size(); ++i) {
        Behaviour* b = m_behaviours[i];
        if (!b || !b->Alive()) continue;
        if (!b->isActiveAndEnabled()) continue;
        f_(*b);
    }
}

void Engine::runStarts() {
    for (std::size_t i = 0; i < m_pendingStart.size(); ++i) {
        Behaviour* b = m_pendingStart[i].Get();
        // A behaviour can be queued twice, by being disabled and enabled again before its start;
        // m_started lets only the first entry through. One inactive now is dropped, and SetEnabled
        // queues it again when it is next enabled.
        if (!b || b->m_started || !b->isActiveAndEnabled()) continue;
        // Set before Start runs. Behaviours queued by a Start join this same pass, as the loop
        // reads the size anew each time.
        b->m_started = true;
        b->Start();
    }
    m_pendingStart.clear();
}

void Engine::PushInput(const InputEvent& event_) {
    m_input.push_back(event_);
}

void Engine::Frame(float dt_) {
    // After a long stall the game advances by MAX_FRAME_TIME at most, which also bounds the fixed
    // steps this frame adds.
    dt_ = std::clamp(dt_, 0.0f, MAX_FRAME_TIME);
    ++m_frame;
    m_deltaTime = dt_;
    m_time += dt_;
    Trace::SetClock(m_frame, m_time);

    m_mainThread->Drain(m_time);
    m_scenes->ProcessPending();

    std::vector<InputEvent> input;
    // Events pushed while these are handled wait for the next frame.
    input.swap(m_input);
    for (const InputEvent& ev : input) {
        if (ev.kind == InputEvent::Kind::Quit) m_quit = true;
        if (ev.kind == InputEvent::Kind::Pause) SendApplicationPause(true);
        if (ev.kind == InputEvent::Kind::Resume) SendApplicationPause(false);
        // Systems are asked in order, and the first that returns true keeps the event from the
        // rest.
        for (auto& s : m_systems)
            if (s->OnInput(ev)) break;
    }

    runStarts();

    m_fixedAccumulator += dt_;
    // The small allowance stops rounding from delaying a step: if the step were 0.02, an
    // accumulator of 0.0199995 would still run it and be left just below zero. A short frame may
    // run no step, a long one several.
    while (m_fixedAccumulator + 1e-6f >= FIXED_STEP) {
        m_fixedAccumulator -= FIXED_STEP;
        forEachBehaviour([](Behaviour& b_) { b_.FixedUpdate(); });
        for (auto& s : m_systems) s->OnFixedStep(FIXED_STEP);
    }

    forEachBehaviour([](Behaviour& b_) {
        // A behaviour that became active after runStarts gets no Update until Start has run in a
        // later frame.
        if (b_.m_started) b_.Update();
    });
    m_routines.Step(m_frame);
    forEachBehaviour([](Behaviour& b_) {
        if (b_.m_started) b_.LateUpdate();
    });
    for (auto& s : m_systems) s->OnLateFrame();
    if (m_drawEveryFrame || m_drawRequested) RenderNow();
    for (auto& s : m_systems) s->OnEndOfFrame();

    std::vector<std::function<void()>> work;
    // Work queued by this work runs at the end of the next frame, so the loop cannot feed itself.
    work.swap(m_endOfFrame);
    for (auto& w : work)
        if (w) w();

    // The memory of what was destroyed this frame goes now; every Ref to it already reads empty.
    std::erase_if(m_behaviours, [](Behaviour* b_) { return !b_ || !b_->Alive(); });
    // Must come after the purge of m_behaviours, which asks each raw pointer whether it is alive
    // and so needs the memory still there.
    m_deadComponents.clear();
    m_deadObjects.clear();
}

void Engine::RenderNow() {
    // Cleared before the systems draw, so that a request made while drawing counts for the next
    // frame.
    m_drawRequested = false;
    for (auto& s : m_systems) s->OnRender();
}

void Engine::SendApplicationPause(bool paused_) {
    forEachBehaviour([paused_](Behaviour& b_) { b_.OnApplicationPause(paused_); });
}

// Parked memory goes at once here, as no further Frame will free it during teardown.
void Engine::DestroyAllObjects() {
    m_scenes->DestroyAll();
    m_deadComponents.clear();
    m_deadObjects.clear();
    m_behaviours.clear();
    m_pendingStart.clear();
}

}  // namespace mirabelto
