#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace mirabelto {

RoutineHandle Behaviour::StartRoutine(Routine routine_) {
    // A routine of an inactive behaviour would never run; refusing it keeps that visible.
    if (!gameObject().activeInHierarchy()) {
        Log::Error("StartRoutine on the inactive object \"" + gameObject().name() + "\" ignored");
        return {};
    }
    Engine& engine = Engine::Get();
    return engine.routines().Start(*this, std::move(routine_), engine.FrameCount());
}

void Behaviour::StopAllRoutines() {
    Engine::Get().routines().KillOwnedBy(this);
}

}  // namespace mirabelto
