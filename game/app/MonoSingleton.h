// Base of the persistent services. The first instance of T registers itself, its object survives
// every scene unload, and its OnAwake runs; a later instance of T is left attached but unregistered
// and its OnAwake never runs. Instance reads empty before the first one exists (and once the
// engine is gone), and is never cleared otherwise.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace mirabelto::game {

template <class T>
class MonoSingleton : public Behaviour {
  public:
    static T* Instance() { return m_instance.Get(); }

  protected:
    virtual void OnAwake() {}

    void Awake() override {
        if (m_instance) return;
        m_instance = static_cast<T*>(this);
        Engine::Get().DontDestroyOnLoad(&gameObject());
        OnAwake();
    }

  private:
    static inline Ref<T> m_instance;
};

}  // namespace mirabelto::game
