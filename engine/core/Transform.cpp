/*
 * Turns local placement into world placement and back by walking the chain of parents on each
 * call; no world value is stored here, so a moved parent shows at the next read. RectTransform
 * derives its position and size from its anchors inside the parent's rectangle, or from a fixed
 * root rectangle when one is set. Its size therefore depends on the parent's size, up to the first
 * ancestor with a root rectangle or without a rect parent.
 */
#include "engine/core/Transform.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace mirabelto {

Affine2 Transform::LocalMatrix() const {
    const Vec3 p = localPosition();
    return Affine2::Trs({p.x, p.y}, m_localRotation, {m_localScale.x, m_localScale.y});
}

Affine2 Transform::WorldMatrix() const {
    Affine2 m = LocalMatrix();
    // Each parent multiplies from the left, so a point passes through the object's own matrix
    // first and the root's last.
    for (GameObject* p = m_owner->parent(); p; p = p->parent()) m = p->transform().LocalMatrix() * m;
    return m;
}

Vec3 Transform::Position() const {
    const Affine2 m = WorldMatrix();
    // The matrix is two-dimensional, so z is summed separately and no parent's scale or rotation
    // affects it.
    float z = localPosition().z;
    for (GameObject* p = m_owner->parent(); p; p = p->parent()) z += p->transform().localPosition().z;
    return {m.tx, m.ty, z};
}

float Transform::Rotation() const {
    float r = m_localRotation;
    for (GameObject* p = m_owner->parent(); p; p = p->parent()) r += p->transform().localRotation();
    return r;
}

// Multiplies the scales axis by axis and leaves rotation out, so under a rotated parent with
// unequal scales it is not the exact world shape.
Vec2 Transform::LossyScale() const {
    Vec2 s{m_localScale.x, m_localScale.y};
    for (GameObject* p = m_owner->parent(); p; p = p->parent()) {
        const Vec3 ps = p->transform().localScale();
        s = {s.x * ps.x, s.y * ps.y};
    }
    return s;
}

// Finds the local values that give the wanted world placement under the current parent. With the
// parent's rotation at 30 and 90 wanted, the local rotation becomes 60. Local z scale is kept.
void Transform::SetWorldPlacement(Vec3 position_, float rotation_, Vec2 scale_) {
    GameObject* parent = m_owner->parent();
    if (!parent) {
        SetLocalPosition(position_);
        m_localRotation = rotation_;
        m_localScale = {scale_.x, scale_.y, m_localScale.z};
        return;
    }
    const Transform& pt = parent->transform();
    const Affine2 inv = pt.WorldMatrix().Inverse();
    const Vec2 local = inv.Apply({position_.x, position_.y});
    const Vec2 ps = pt.LossyScale();
    SetLocalPosition({local.x, local.y, position_.z - pt.Position().z});
    m_localRotation = rotation_ - pt.Rotation();
    // An axis the parents scale to zero cannot be divided back, so its local scale becomes 0.
    m_localScale = {ps.x != 0 ? scale_.x / ps.x : 0, ps.y != 0 ? scale_.y / ps.y : 0, m_localScale.z};
}

Rect RectTransform::parentRect(bool* hasParent_) const {
    GameObject* parent = m_owner->parent();
    if (parent && parent->transform().IsRect()) {
        *hasParent_ = true;
        // The cast relies on the IsRect check above.
        return static_cast<const RectTransform&>(parent->transform()).LocalRect();
    }
    *hasParent_ = false;
    return {};
}

Vec2 RectTransform::Size() const {
    if (m_hasRootRect) return {m_rootRect.w, m_rootRect.h};
    bool hasParent = false;
    const Rect pr = parentRect(&hasParent);
    if (!hasParent) return m_sizeDelta;
    // The size delta is added to the anchors' span: anchors 0 and 1 in a parent 640 wide with a
    // delta of -40 give 600; equal anchors give the delta alone.
    return {(m_anchorMax.x - m_anchorMin.x) * pr.w + m_sizeDelta.x,
            (m_anchorMax.y - m_anchorMin.y) * pr.h + m_sizeDelta.y};
}

Rect RectTransform::LocalRect() const {
    const Vec2 size = Size();
    // The origin sits at the pivot: width 600 with pivot 0.5 runs from -300 to 300.
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::anchorReference() const {
    bool hasParent = false;
    const Rect pr = parentRect(&hasParent);
    if (!hasParent) return {};
    // The anchor reference point is the pivot's place inside the anchor rectangle.
    const float ax0 = pr.x + pr.w * m_anchorMin.x, ax1 = pr.x + pr.w * m_anchorMax.x;
    const float ay0 = pr.y + pr.h * m_anchorMin.y, ay1 = pr.y + pr.h * m_anchorMax.y;
    return {ax0 + (ax1 - ax0) * m_pivot.x, ay0 + (ay1 - ay0) * m_pivot.y};
}

Vec3 RectTransform::localPosition() const {
    // A root rectangle overrides the anchors: 640 by 1136 at 0, 0 with pivot 0.5 gives 320, 568. A
    // position set meanwhile is stored, but only its z is read here.
    if (m_hasRootRect)
        return {m_rootRect.x + m_pivot.x * m_rootRect.w, m_rootRect.y + m_pivot.y * m_rootRect.h,
                m_localPosition.z};
    const Vec2 r = anchorReference();
    return {r.x + m_anchoredPosition.x, r.y + m_anchoredPosition.y, m_localPosition.z};
}

Transform& RectTransform::SetLocalPosition(Vec3 p_) {
    // Measured from the reference point itself rather than as a change of the current position:
    // with the reference at the parent's origin the position then reads back bit for bit.
    const Vec2 r = anchorReference();
    m_anchoredPosition = {p_.x - r.x, p_.y - r.y};
    m_localPosition.z = p_.z;
    return *this;
}

RectTransform& RectTransform::SetRootRect(Rect rect_) {
    m_hasRootRect = true;
    m_rootRect = rect_;
    return *this;
}

}  // namespace mirabelto
