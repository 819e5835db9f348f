// The runtime: object graph, scenes, time, routines, assets, devices and the frame loop.
// One Engine exists at a time (tests make a fresh one per case); Engine::Get() reaches it.
//
// Frame order: main-thread queue drained -> scene loads/unloads carried out -> input events ->
// Start of new behaviours -> fixed steps (0.02 s each) -> Update -> routines resume -> LateUpdate
// -> systems' late work (animators apply poses) -> render -> end of frame (deferred frees, pending
// saves flushed).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Routine.h"

namespace mirabelto {

class Behaviour;
class Component;
class GameObject;
struct InputEvent;

class SceneManager;
class AssetStore;
class ComponentRegistry;
class Scene;

// A part of the runtime with work at fixed points of the frame (UI input, animation, drawing...).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    // Input events of this frame, in order. Return true to consume the event.
    virtual bool OnInput(const InputEvent& event_) {
        (void)event_;
        return false;
    }
    virtual void OnFixedStep(float dt_) { (void)dt_; }
    virtual void OnLateFrame() {}  // after LateUpdate: animators apply poses
    virtual void OnRender() {}
    virtual void OnEndOfFrame() {}
};

class Engine {
  public:
    static constexpr float FIXED_STEP = 0.02f;
    // Every mode steps a fixed frame time now; this only bounds what a caller passes.
    static constexpr float MAX_FRAME_TIME = 1.0f;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static bool Exists();

    // --- time: frame time and the engine clock (simulated in headless runs) ---
    double Time() const { return m_time; }
    float DeltaTime() const { return m_deltaTime; }
    long FrameCount() const { return m_frame; }

    // --- objects ---
    // A new active object at the root of the scene for new objects (or of `scene_`).
    GameObject* CreateObject(std::string name_, Scene* scene_ = nullptr, bool rect_ = false);
    void Destroy(GameObject* object_);
    void Destroy(Component* component_);
    void DontDestroyOnLoad(GameObject* object_);
    // The first active object of that name in any loaded scene (persistent ones included).
    GameObject* Find(const std::string& name_) const;

    SceneManager& scenes() { return *m_scenes; }
    AssetStore& assets() { return *m_assets; }
    ComponentRegistry& registry() { return *m_registry; }
    RoutineScheduler& routines() { return m_routines; }
    // Work from other threads; drained first thing each frame, at the frame's game time.
    MainThreadQueue& mainThread() { return *m_mainThread; }
    // The queue for a thread that may outlive the engine: it locks the handle to post, and an
    // expired handle means the engine is gone. Work posted into a gone engine's queue never runs.
    std::weak_ptr<MainThreadQueue> mainThreadHandle() const { return m_mainThread; }

    // --- systems and devices ---
    template <class T>
    T& AddSystem(std::unique_ptr<T> system_) {
        T& ref = *system_;
        m_systemIndex[typeid(T)] = system_.get();
        m_systems.push_back(std::move(system_));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        auto it = m_systemIndex.find(typeid(T));
        return it == m_systemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }
    // Devices and services the host provides (render device, audio device, preference store...).
    // The engine does not own them.
    template <class T>
    void SetService(T* service_) {
        m_services[typeid(T)] = service_;
    }
    template <class T>
    T* GetService() const {
        auto it = m_services.find(typeid(T));
        return it == m_services.end() ? nullptr : static_cast<T*>(it->second);
    }

    // --- frame loop ---
    void PushInput(const InputEvent& event_);
    // Runs one frame with the given frame time (clamped to MAX_FRAME_TIME).
    void Frame(float dt_);
    // Application pause hook for every behaviour (minimised, restored).
    void SendApplicationPause(bool paused_);
    bool quitRequested() const { return m_quit; }
    void RequestQuit() { m_quit = true; }
    // Work to run once at the end of the current frame (after rendering).
    void AtEndOfFrame(std::function<void()> work_) { m_endOfFrame.push_back(std::move(work_)); }
    // Headless runs that show nothing may skip drawing; a frame that must be seen (a capture)
    // asks for it, and RenderNow draws the current state outside the frame loop.
    void SetDrawEveryFrame(bool draw_) { m_drawEveryFrame = draw_; }
    // The app's persistent data folder (saves, screenshots); the host sets it. Relative screen
    // capture names resolve against it. Empty until set: relative names are then taken as given.
    const std::string& persistentDataPath() const { return m_persistentDataPath; }
    void SetPersistentDataPath(std::string path_) { m_persistentDataPath = std::move(path_); }
    void RequestDrawThisFrame() { m_drawRequested = true; }
    void RenderNow();

    // --- internal, used by GameObject and Behaviour ---
    void RegisterBehaviour(Behaviour* behaviour_);
    void QueueStart(Behaviour* behaviour_);
    void Bury(std::unique_ptr<GameObject> object_);
    void Bury(std::unique_ptr<Component> component_);
    void DestroyAllObjects();

  private:
    void runStarts();
    template <class F>
    void forEachBehaviour(F&& f_);

    double m_time = 0;
    float m_deltaTime = 0;
    long m_frame = 0;
    float m_fixedAccumulator = 0;
    bool m_quit = false;
    bool m_drawEveryFrame = true;
    std::string m_persistentDataPath;
    bool m_drawRequested = false;

    std::unique_ptr<ComponentRegistry> m_registry;
    std::unique_ptr<AssetStore> m_assets;
    std::unique_ptr<SceneManager> m_scenes;
    RoutineScheduler m_routines;
    std::shared_ptr<MainThreadQueue> m_mainThread = std::make_shared<MainThreadQueue>();
    std::vector<std::unique_ptr<EngineSystem>> m_systems;
    std::map<std::type_index, EngineSystem*> m_systemIndex;
    std::map<std::type_index, void*> m_services;

    std::vector<Behaviour*> m_behaviours;  // creation order; nullptr once destroyed
    std::vector<Ref<Behaviour>> m_pendingStart;
    std::vector<InputEvent> m_input;
    std::vector<std::unique_ptr<GameObject>> m_deadObjects;
    std::vector<std::unique_ptr<Component>> m_deadComponents;
    std::vector<std::function<void()>> m_endOfFrame;
};

}  // namespace mirabelto
