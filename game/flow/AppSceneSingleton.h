// Base of the scene controllers: the newest controller of T is T's Instance while it lives. A
// newcomer destroys the controller registered before it; destroying the registered controller
// clears Instance (an older one being destroyed leaves the newer registration alone).
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "game/flow/AppScene.h"

namespace mirabelto::game {

template <class T>
class AppSceneSingleton : public AppScene {
  public:
    static T* Instance() { return m_instance.Get(); }

  protected:
    virtual void OnAwake() {}

    void Awake() override {
        if (T* earlier = m_instance.Get(); earlier && earlier != this) Engine::Get().Destroy(earlier);
        m_instance = static_cast<T*>(this);
        OnAwake();
    }
    void OnDestroy() override {
        if (m_instance.Get() == this) m_instance.Reset();
    }

  private:
    static inline Ref<T> m_instance;
};

}  // namespace mirabelto::game
