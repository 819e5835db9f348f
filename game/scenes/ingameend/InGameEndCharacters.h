// The falling pile of the end-of-round screen: one character per record sorted right, dropped one
// every second frame into a box of a floor and two walls that hold it inside the screen, then
// slid about by the device's tilt.
//
// Template fields: "m_parent" (the container the characters go under; its origin is the middle of
// the floor's top), "m_floor", "m_wallLeft" and "m_wallRight" (static bodies, children of the
// container). Setup puts the container at the bottom middle of the world view, the walls at its
// edges and the floor between their outer faces, so the box fits any screen shape and what spills
// over a wall falls away.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/app/InGameCharacterParam.h"

namespace mirabelto::game {

class InGameEndCharacter;

class InGameEndCharacters final : public Behaviour {
    MIRABELTO_COMPONENT(InGameEndCharacters)
  public:
    static constexpr const char* CHARA_TEMPLATE = "Chara/CharaGrav";
    static constexpr float STANDARD_GRAVITY = 9.81f;  // m/s²

    // Raises the floor's top height_ world units above the screen's bottom edge (0 until set), so
    // that a strip at the bottom (a banner's) stays clear of the pile. Before Setup.
    void SetFloor(float height_) { m_floorHeight = height_; }
    // Builds one hidden character per record, in order, under the container, and remembers end_
    // for when the last one has dropped. A missing template builds nothing (and is logged).
    void Setup(const std::vector<InGameCharacterParam>& params_, std::function<void()> end_);
    // The drop step, once a frame: every other call (the first included) shows the next character
    // with "SE_Fall01" and returns true; the first resting call after the last drop calls end_
    // once. deltaTime_ is not used: the pace is by frames.
    bool Pop(float deltaTime_);
    // The tilt step, once a frame: the world's gravity follows the gyroscope, and characters that
    // fell out of the world are hidden for good.
    void DoUpdate();
    // Switches the gyroscope on or off and sets the world's gravity straight down.
    void Gravity(bool true_);

    const std::vector<Ref<InGameEndCharacter>>& charas() const { return m_charas; }
    int now() const { return m_now; }
    int limit() const { return m_limit; }

    void Deserialize(FieldReader& fields_) override;

  private:
    void fitToScreen();

    Ref<GameObject> m_parent;
    Ref<GameObject> m_floor, m_wallLeft, m_wallRight;
    std::vector<Ref<InGameEndCharacter>> m_charas;
    std::function<void()> m_endAct;
    float m_floorHeight = 0;
    int m_switch = 0;
    int m_now = 0;
    int m_limit = 0;
};

}  // namespace mirabelto::game
