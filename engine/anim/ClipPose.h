// Applying a clip to an object tree, and keeping track of which of its events have fired.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/assets/AnimationClip.h"

namespace mirabelto {

class GameObject;

// Writes every curve's value at `seconds_` onto `root_` and its descendants. Curves whose object
// does not exist are skipped (a clip may serve several similar trees).
void ApplyClipPose(const AnimationClip& clip_, GameObject& root_, float seconds_);

// The events of one clip as its played time moves. Each event fires once when the time reaches or
// passes it going forward, in time order, however far one step jumps. Moving backwards (or
// Restart) arms them all again, so the new pass fires every event up to its time, including those
// at time 0.
class EventCursor {
  public:
    // The events to fire for a move to `seconds_`, in order.
    std::vector<const AnimationEvent*> MoveTo(const AnimationClip& clip_, float seconds_);
    void Restart() { m_started = false; }

  private:
    bool m_started = false;
    float m_time = 0;
    std::size_t m_next = 0;  // index of the first event not yet fired
};

}  // namespace mirabelto
