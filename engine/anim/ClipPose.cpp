/*
 * Samples a clip's curves at one time and writes the values onto the objects their paths name, and
 * separately works out which of the clip's events a change of time makes due. Posing keeps no
 * state between calls; the cursor does, and it relies on the clip's events being sorted by time.
 */
#include "engine/anim/ClipPose.h"

#include "engine/anim/AlphaTarget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace mirabelto {
namespace {

// Walks down one name at a time; an empty path is the root itself, and the first living child with
// the name wins. In "Panel/Icon" the slash at 5 gives "Panel" and start 6, then "Icon" ends at 10
// and start 11 ends the loop.
GameObject* findTarget(GameObject& root_, const std::string& path_) {
    GameObject* cur = &root_;
    std::size_t start = 0;
    while (cur && start < path_.size()) {
        std::size_t end = path_.find('/', start);
        if (end == std::string::npos) end = path_.size();
        const std::string_view part(path_.data() + start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        GameObject* next = nullptr;
        // Inactive children too: an "active" curve is how they get switched on.
        for (const auto& c : cur->children())
            if (!c->destroyed() && c->name() == part) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return cur;
}

// The value is read, changed on one axis and written back, so curves for x and y do not undo each
// other.
void setPosition(GameObject& obj_, bool x_, float v_) {
    if (RectTransform* r = obj_.rectTransform()) {
        Vec2 p = r->anchoredPosition();
        (x_ ? p.x : p.y) = v_;
        r->SetAnchoredPosition(p);
        return;
    }
    Vec3 p = obj_.transform().localPosition();
    (x_ ? p.x : p.y) = v_;
    obj_.transform().SetLocalPosition(p);
}

void setScale(GameObject& obj_, bool x_, bool y_, float v_) {
    Vec3 s = obj_.transform().localScale();
    if (x_) s.x = v_;
    if (y_) s.y = v_;
    obj_.transform().SetLocalScale(s);
}

}  // namespace

void ApplyClipPose(const AnimationClip& clip_, GameObject& root_, float seconds_) {
    for (const AnimationCurve& curve : clip_.curves()) {
        GameObject* obj = findTarget(root_, curve.path);
        if (!obj || obj->destroyed()) continue;
        const float v = curve.Sample(seconds_);
        switch (curve.property) {
            case AnimatedProperty::PositionX:
                setPosition(*obj, true, v);
                break;
            case AnimatedProperty::PositionY:
                setPosition(*obj, false, v);
                break;
            case AnimatedProperty::Scale:
                setScale(*obj, true, true, v);
                break;
            case AnimatedProperty::ScaleX:
                setScale(*obj, true, false, v);
                break;
            case AnimatedProperty::ScaleY:
                setScale(*obj, false, true, v);
                break;
            case AnimatedProperty::Rotation:
                obj->transform().SetLocalRotation(v);
                break;
            case AnimatedProperty::Alpha:
                // Walked by index with the size read each time, so the loop holds no iterator
                // across the call into a component.
                for (std::size_t i = 0; i < obj->components().size(); ++i) {
                    Component* c = obj->components()[i].get();
                    if (auto* a = dynamic_cast<AlphaTarget*>(c); a && c->Alive()) a->SetAnimatedAlpha(v);
                }
                break;
            case AnimatedProperty::Active:
                // Values between keys are interpolated, so a curve from 0 at second 0 to 1 at
                // second 2 switches the object on at second 1.
                obj->SetActive(v >= 0.5f);
                break;
        }
    }
}

// With events at 0, 0.5 and 1, a move to 0.6 returns the first two, a second move to 0.6 returns
// none, and a move back to 0.2 returns the one at 0 again. The pointers lead into the clip, which
// must outlive their use, and a cursor taken to another clip needs Restart first.
std::vector<const AnimationEvent*> EventCursor::MoveTo(const AnimationClip& clip_, float seconds_) {
    if (!m_started || seconds_ < m_time) m_next = 0;
    m_started = true;
    m_time = seconds_;
    std::vector<const AnimationEvent*> due;
    const auto& events = clip_.events();
    while (m_next < events.size() && events[m_next].time <= seconds_) due.push_back(&events[m_next++]);
    return due;
}

}  // namespace mirabelto
