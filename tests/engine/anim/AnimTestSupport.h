// Small components the animation tests animate and listen with.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/AlphaTarget.h"
#include "engine/anim/AnimationEventReceiver.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace mirabelto::test {

class FadeProbe final : public Component, public AlphaTarget {
    MIRABELTO_COMPONENT(FadeProbe)
  public:
    void SetAnimatedAlpha(float alpha_) override { alpha = alpha_; }
    // Stays at -1 until the first SetAnimatedAlpha call, so a test can tell an alpha that never
    // arrived from one that was set to 0.
    float alpha = -1;
};

class EventProbe final : public Component, public AnimationEventReceiver {
    MIRABELTO_COMPONENT(EventProbe)
  public:
    bool OnAnimationEvent(const std::string& name_) override {
        if (name_ != accepts) return false;
        if (log) log->push_back("receiver:" + name_);
        return true;
    }
    std::string accepts;
    // Borrowed and may stay null: a matching event is then still accepted but leaves no entry.
    std::vector<std::string>* log = nullptr;
};

}  // namespace mirabelto::test
