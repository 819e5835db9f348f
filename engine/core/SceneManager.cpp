/*
 * Keeps the list of open scenes and decides which one is active. Asynchronous loads and unloads
 * are only queued; ProcessPending takes the queue, runs buildScene or unload for the entries and
 * completes their operations, while LoadScene goes straight to buildScene. A scene becomes active
 * through SetActiveScene, which accepts only a loaded scene other than the persistent one, so
 * m_loaded has to be set before that call.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace mirabelto {

SceneManager::SceneManager(Engine& engine_)
    : m_engine(engine_), m_persistent(std::make_unique<Scene>("DontDestroyOnLoad")) {
    m_persistent->m_loaded = true;
}

SceneManager::~SceneManager() = default;

AsyncOperation SceneManager::LoadSceneAsync(const std::string& name_) {
    AsyncOperation op;
    m_pending.push_back({true, name_, op});
    return op;
}

AsyncOperation SceneManager::UnloadSceneAsync(const std::string& name_) {
    AsyncOperation op;
    m_pending.push_back({false, name_, op});
    return op;
}

Scene& SceneManager::LoadScene(const std::string& name_) {
    // Takes the active place only when no scene holds it; otherwise the new scene loads beside the
    // active one.
    return buildScene(name_, /*activate_=*/!m_active);
}

// When two loaded scenes share a name, the earlier in the list wins, so an unload by name removes
// that one and leaves the other.
Scene* SceneManager::GetSceneByName(const std::string& name_) const {
    for (auto& s : m_scenes)
        if (s->m_loaded && s->m_name == name_) return s.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : m_scenes)
        if (s->m_loaded) out.push_back(s.get());
    return out;
}

bool SceneManager::SetActiveScene(Scene* scene_) {
    if (!scene_ || !scene_->m_loaded || scene_ == m_persistent.get()) return false;
    if (scene_ == m_active) return true;
    Scene* prev = m_active;
    // Switched before the callback runs, so a handler that asks for the active scene already gets
    // the new one.
    m_active = scene_;
    if (Trace::Enabled()) Trace::Emit("scene.active", {{"name", scene_->m_name}});
    if (onActiveSceneChanged) onActiveSceneChanged(prev, scene_);
    return true;
}

Scene& SceneManager::SceneForNewObjects() {
    if (m_active) return *m_active;
    m_scenes.push_back(std::make_unique<Scene>("Untitled"));
    Scene& s = *m_scenes.back();
    s.m_loaded = true;
    SetActiveScene(&s);
    return s;
}

Scene& SceneManager::buildScene(const std::string& name_, bool activate_) {
    m_scenes.push_back(std::make_unique<Scene>(name_));
    Scene& scene = *m_scenes.back();
    // The first scene of a run is active before its objects wake, so that what they create
    // lands in it.
    if (activate_) {
        scene.m_loaded = true;
        SetActiveScene(&scene);
    }
    if (m_builder) m_builder(scene, name_);
    // Without activate_, the scene can be found by name only from here on, once the builder has
    // filled it.
    scene.m_loaded = true;
    if (Trace::Enabled()) Trace::Emit("scene.loaded", {{"name", name_}});
    if (onSceneLoaded) onSceneLoaded(scene);
    return scene;
}

void SceneManager::unload(const std::string& name_) {
    Scene* scene = GetSceneByName(name_);
    if (!scene) return;
    // Walks a copy of the root list, so the loop stays valid even if m_roots changes meanwhile.
    for (GameObject* root : scene->GetRootGameObjects()) m_engine.Destroy(root);
    scene->m_loaded = false;
    const bool wasActive = scene == m_active;
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](auto& s_) { return s_.get() == scene; });
    // Moved out of the list rather than erased in place: the Scene stays in memory until this
    // function returns, after the callbacks.
    std::unique_ptr<Scene> gone = std::move(*it);
    m_scenes.erase(it);
    // Cleared before the callbacks, so the SetActiveScene below reports a null previous scene
    // instead of the one going away.
    if (wasActive) m_active = nullptr;
    if (Trace::Enabled()) Trace::Emit("scene.unloaded", {{"name", name_}});
    if (onSceneUnloaded) onSceneUnloaded(name_);
    if (wasActive && !m_scenes.empty()) SetActiveScene(m_scenes.front().get());
}

void SceneManager::ProcessPending() {
    // Only what was asked before this frame; requests made by the callbacks wait for the next one.
    std::vector<Pending> work;
    work.swap(m_pending);
    // Entries run in request order: a load followed by an unload of the same name, both asked in
    // one frame, finds the scene and removes it again.
    for (auto& p : work) {
        if (p.load) {
            buildScene(p.name, false);
            p.op.Complete();
        } else if (GetSceneByName(p.name)) {
            unload(p.name);
            p.op.Complete();
        } else {
            Log::Error("cannot unload scene \"" + p.name + "\": it is not loaded");
            p.op.Complete(true);
        }
    }
}

void SceneManager::DestroyAll() {
    m_pending.clear();
    for (auto& s : m_scenes)
        for (GameObject* root : s->GetRootGameObjects()) m_engine.Destroy(root);
    for (GameObject* root : m_persistent->GetRootGameObjects()) m_engine.Destroy(root);
    m_scenes.clear();
    m_active = nullptr;
}

}  // namespace mirabelto
