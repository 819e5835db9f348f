// Scenes loaded and unloaded asynchronously by name, beside each other. A load or unload requested
// in one frame is carried out at the start of the next frame and then reports completion.
// Objects marked persistent live in the "DontDestroyOnLoad" scene, which is never unloaded.
// What fills a scene is the builder's job: the scene layer's one reads "Scenes/<name>" files
// (UseSceneFiles); without a builder a scene loads empty.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Scene.h"

namespace mirabelto {

class Engine;
class GameObject;

class SceneManager {
  public:
    explicit SceneManager(Engine& engine_);
    ~SceneManager();

    AsyncOperation LoadSceneAsync(const std::string& name_);
    AsyncOperation UnloadSceneAsync(const std::string& name_);
    // Loads at once (the first scene of a run). An unreadable file gives an empty scene.
    Scene& LoadScene(const std::string& name_);

    Scene* GetSceneByName(const std::string& name_) const;  // loaded scenes only
    Scene* activeScene() const { return m_active; }
    bool SetActiveScene(Scene* scene_);
    // Loaded scenes in load order (the persistent scene not included).
    std::vector<Scene*> loadedScenes() const;
    Scene& persistentScene() { return *m_persistent; }
    // The scene that new root objects go into (the active one; a fresh "Untitled" if none).
    Scene& SceneForNewObjects();

    // Fills a freshly created scene named `name_` with its objects.
    using Builder = std::function<void(Scene& scene_, const std::string& name_)>;
    void SetBuilder(Builder builder_) { m_builder = std::move(builder_); }

    std::function<void(Scene&)> onSceneLoaded;
    std::function<void(const std::string&)> onSceneUnloaded;
    std::function<void(Scene* prev_, Scene* next_)> onActiveSceneChanged;

    // Carries out the loads and unloads requested before this frame. Called by the frame loop.
    void ProcessPending();
    void DestroyAll();

  private:
    struct Pending {
        bool load;
        std::string name;
        AsyncOperation op;
    };
    Scene& buildScene(const std::string& name_, bool activate_);
    void unload(const std::string& name_);

    Engine& m_engine;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::unique_ptr<Scene> m_persistent;
    Scene* m_active = nullptr;
    std::vector<Pending> m_pending;
    Builder m_builder;
};

}  // namespace mirabelto
