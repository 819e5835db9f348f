// A component with per-frame calls and routines. Start runs once before the first Update after
// the behaviour became active and enabled. Routines belong to the behaviour: deactivating its
// object or destroying it ends them at once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace mirabelto {

class Behaviour : public Component {
  public:
    RoutineHandle StartRoutine(Routine routine_);
    void StopAllRoutines();
    bool started() const { return m_started; }

  protected:
    friend class Engine;
    friend class GameObject;
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // true when the application goes to the background, false when it comes back.
    virtual void OnApplicationPause(bool paused_) { (void)paused_; }

  private:
    bool m_started = false;
};

}  // namespace mirabelto
