// What an "alpha" curve drives. Graphics (images, text labels) implement it so that clips can fade
// them without the animation code knowing any UI class.
#pragma once

namespace mirabelto {

class AlphaTarget {
  public:
    virtual ~AlphaTarget() = default;
    // 0 is invisible, 1 opaque; called once per applied pose, values outside 0..1 are the
    // implementer's to clamp.
    virtual void SetAnimatedAlpha(float alpha_) = 0;
};

}  // namespace mirabelto
