// Shapes of physics bodies. A collider gives its shape to the Rigidbody2D of its own object; an
// object with colliders and no Rigidbody2D is a static body (floors, walls). The shape exists while
// the collider is active and enabled.
//
// Shapes are given in the object's local units (offset, size, points) and scaled by the object's
// world scale when the shape is made; a later change of scale is not followed.
//
// Template fields, all colliders: "offset" ([x, y]), "density" (kg/m², default 1), "friction"
// (default 0.4), "restitution" (bounce, default 0).
// BoxCollider2D: "size" ([w, h], default [100, 100]).
// PolygonCollider2D: "points" ([[x, y], ...]): 3 to 8 points; their convex hull is the shape. Any
// other count, or points on one line, leave the collider without a shape (and say so).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsBody.h"

class b2Body;
class b2Fixture;

namespace mirabelto {

class Rigidbody2D;

class Collider2D : public Component {
  public:
    static constexpr int MAX_POINTS = 8;

    ~Collider2D() override;

    Vec2 offset() const { return m_offset; }
    Collider2D& SetOffset(Vec2 offset_);
    float density() const { return m_density; }
    Collider2D& SetDensity(float kilogramsPerSquareMetre_);
    float friction() const { return m_friction; }
    Collider2D& SetFriction(float friction_);
    float restitution() const { return m_restitution; }
    Collider2D& SetRestitution(float restitution_);

    // The shape takes part in the world now.
    bool hasShape() const { return m_fixture != nullptr; }

    void Deserialize(FieldReader& fields_) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The outline in the object's local units, offset included; false when there is none.
    virtual bool outline(std::vector<Vec2>& localUnits_) const = 0;
    // Rebuilds the shape after a setting changed.
    void refresh();

  private:
    friend class Rigidbody2D;
    void attach();
    void detach();
    b2Body* owningBody() const;
    bool onBody(const b2Body* body_) const;

    b2Fixture* m_fixture = nullptr;
    bool m_live = false;    // between OnEnable and OnDisable
    bool m_warned = false;  // the outline was reported unusable; settings have not changed since
    PhysicsBody m_ownBody;  // only without a Rigidbody2D
    Vec2 m_offset;
    float m_density = 1;
    float m_friction = 0.4f;
    float m_restitution = 0;
};

class BoxCollider2D final : public Collider2D {
    MIRABELTO_COMPONENT(BoxCollider2D)
  public:
    Vec2 size() const { return m_size; }
    BoxCollider2D& SetSize(Vec2 size_);
    void Deserialize(FieldReader& fields_) override;

  protected:
    bool outline(std::vector<Vec2>& localUnits_) const override;

  private:
    Vec2 m_size{100, 100};
};

class PolygonCollider2D final : public Collider2D {
    MIRABELTO_COMPONENT(PolygonCollider2D)
  public:
    const std::vector<Vec2>& points() const { return m_points; }
    // 3 to MAX_POINTS points; otherwise the collider has no shape.
    PolygonCollider2D& SetPoints(std::vector<Vec2> points_);
    void Deserialize(FieldReader& fields_) override;

  protected:
    bool outline(std::vector<Vec2>& localUnits_) const override;

  private:
    std::vector<Vec2> m_points;
};

}  // namespace mirabelto
