// A component on an animated object that wants the clip's named events. The Animator offers each
// event to the handlers registered on it by name and to every receiver on its own object.
#pragma once

#include <string>

namespace mirabelto {

class AnimationEventReceiver {
  public:
    virtual ~AnimationEventReceiver() = default;
    // Return true when the name meant something to this receiver; an event nobody takes is logged.
    virtual bool OnAnimationEvent(const std::string& name_) = 0;
};

}  // namespace mirabelto
