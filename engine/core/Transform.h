// Placement of a GameObject relative to its parent. Transform holds local position, rotation about
// z (degrees, counter-clockwise) and scale; RectTransform lays a UI element out inside its parent's
// rectangle with anchors, pivot, size and anchored position (canvas units, y-up).
#pragma once

#include "engine/core/Math.h"

namespace mirabelto {

class GameObject;

class Transform {
  public:
    explicit Transform(GameObject& owner_) : m_owner(&owner_) {}
    virtual ~Transform() = default;

    GameObject& gameObject() const { return *m_owner; }
    virtual bool IsRect() const { return false; }

    virtual Vec3 localPosition() const { return m_localPosition; }
    virtual Transform& SetLocalPosition(Vec3 p_) {
        m_localPosition = p_;
        return *this;
    }
    float localRotation() const { return m_localRotation; }
    Transform& SetLocalRotation(float degrees_) {
        m_localRotation = degrees_;
        return *this;
    }
    Vec3 localScale() const { return m_localScale; }
    Transform& SetLocalScale(Vec3 s_) {
        m_localScale = s_;
        return *this;
    }

    // Local to parent space, and local to world (the root's parent space).
    Affine2 LocalMatrix() const;
    Affine2 WorldMatrix() const;
    Vec3 Position() const;    // world position
    float Rotation() const;   // world rotation about z
    Vec2 LossyScale() const;  // world scale (exact without rotated non-uniform parents)
    void SetWorldPlacement(Vec3 position_, float rotation_, Vec2 scale_);

  protected:
    GameObject* m_owner;
    Vec3 m_localPosition;
    float m_localRotation = 0;
    Vec3 m_localScale{1, 1, 1};
};

class RectTransform final : public Transform {
  public:
    using Transform::Transform;
    bool IsRect() const override { return true; }

    Vec2 anchorMin() const { return m_anchorMin; }
    Vec2 anchorMax() const { return m_anchorMax; }
    Vec2 pivot() const { return m_pivot; }
    Vec2 sizeDelta() const { return m_sizeDelta; }
    Vec2 anchoredPosition() const { return m_anchoredPosition; }
    RectTransform& SetAnchors(Vec2 min_, Vec2 max_) {
        m_anchorMin = min_;
        m_anchorMax = max_;
        return *this;
    }
    RectTransform& SetPivot(Vec2 p_) {
        m_pivot = p_;
        return *this;
    }
    RectTransform& SetSizeDelta(Vec2 s_) {
        m_sizeDelta = s_;
        return *this;
    }
    RectTransform& SetAnchoredPosition(Vec2 p_) {
        m_anchoredPosition = p_;
        return *this;
    }
    float z() const { return m_localPosition.z; }

    // The element's rectangle in its own local space (origin at the pivot).
    Rect LocalRect() const;
    Vec2 Size() const;
    // The position follows from the anchors inside the parent's rectangle.
    Vec3 localPosition() const override;
    Transform& SetLocalPosition(Vec3 p_) override;
    // A canvas root is sized by its canvas, not by a parent.
    RectTransform& SetRootRect(Rect rect_);
    bool HasRootRect() const { return m_hasRootRect; }

  private:
    Rect parentRect(bool* hasParent_) const;
    Vec2 anchorReference() const;

    Vec2 m_anchorMin{0.5f, 0.5f}, m_anchorMax{0.5f, 0.5f}, m_pivot{0.5f, 0.5f};
    Vec2 m_sizeDelta{100, 100}, m_anchoredPosition;
    bool m_hasRootRect = false;
    Rect m_rootRect;
};

}  // namespace mirabelto
