/*
 * Turns collider settings into Box2D polygon fixtures and keeps them in step with the component's
 * life. A subclass supplies an outline in local units; attach() scales it, converts it to metres,
 * refuses unusable values, reduces it to a convex hull and hangs the fixture on the Rigidbody2D's
 * body, or on a static body of its own when the object has none. Geometry and density changes go
 * through refresh(), which detaches and attaches again, while friction and restitution are written
 * to the live fixture. A null m_fixture means there is no shape, whatever the reason.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryRoom.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsUnits.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/FieldReader.h"

namespace mirabelto {
namespace pu = physics_units;

namespace {

// Twice the signed area of the triangle o, a, b: positive when the path turns left, zero when the
// points are in line. For (0,0), (1,0), (1,1) it gives 1.
float cross(Vec2 o_, Vec2 a_, Vec2 b_) {
    return (a_.x - o_.x) * (b_.y - o_.y) - (a_.y - o_.y) * (b_.x - o_.x);
}

// Box2D quietly turns an outline it cannot use into a 2 m box; we would rather have no shape and
// a message. Points closer than this (metres) are one point to Box2D, and an outline thinner than
// this area is no outline at all.
constexpr float WELD = 0.005f;
constexpr float MIN_AREA = 1e-4f;
// Far beyond any screen (metres): Box2D's sums over such an outline overflow a float and trip its
// own checks, so it gets no shape either.
constexpr float MAX_EXTENT = 1e4f;

// The convex hull, counter-clockwise (monotone chain); empty when it would not make a shape.
std::vector<Vec2> hullOf(std::vector<Vec2> points_) {
    if (points_.size() < 3) return {};
    std::sort(points_.begin(), points_.end(),
              [](Vec2 a_, Vec2 b_) { return a_.x < b_.x || (a_.x == b_.x && a_.y < b_.y); });
    // The lower and upper chains share this buffer. Popping on a cross product of zero as well
    // drops duplicates and points along an edge, so the hull may hold fewer points than were
    // given.
    std::vector<Vec2> hull(points_.size() * 2);
    std::size_t k = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points_[i]) <= 0) --k;
        hull[k++] = points_[i];
    }
    // The upper chain walks back from the second-last point; `lower` stops it from popping the
    // finished lower chain. It ends on the starting point again, hence the k - 1 below: a square's
    // four corners leave k at 5 and a hull of 4.
    for (std::size_t i = points_.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points_[i]) <= 0) --k;
        hull[k++] = points_[i];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const Vec2 d = hull[(i + 1) % hull.size()] - hull[i];
        if (std::hypot(d.x, d.y) < WELD) return {};
    }
    // The sum is twice the area (2 for a unit square), so it is halved before the comparison.
    float area = 0;
    for (std::size_t i = 0; i < hull.size(); ++i) area += cross({0, 0}, hull[i], hull[(i + 1) % hull.size()]);
    if (hull.size() < 3 || area * 0.5f < MIN_AREA) return {};
    return hull;
}

}  // namespace

Collider2D::~Collider2D() = default;

Collider2D& Collider2D::SetOffset(Vec2 offset_) {
    m_offset = offset_;
    refresh();
    return *this;
}

// A change of density rebuilds the fixture, so the body's mass is worked out again in attach().
// Negative values become 0.
Collider2D& Collider2D::SetDensity(float kilogramsPerSquareMetre_) {
    m_density = std::max(0.0f, kilogramsPerSquareMetre_);
    refresh();
    return *this;
}

Collider2D& Collider2D::SetFriction(float friction_) {
    m_friction = std::max(0.0f, friction_);
    if (m_fixture) m_fixture->SetFriction(m_friction);
    return *this;
}

Collider2D& Collider2D::SetRestitution(float restitution_) {
    m_restitution = std::max(0.0f, restitution_);
    if (m_fixture) m_fixture->SetRestitution(m_restitution);
    return *this;
}

// Clearing m_warned lets the new settings report their own fault once. While the collider is not
// live the setting is only stored, and OnEnable builds from it. Detaching has to come first, since
// attach() does nothing while a fixture exists.
void Collider2D::refresh() {
    m_warned = false;
    if (!m_live) return;
    detach();
    attach();
}

// The own body is asked first: if it exists, the fixture was made on it, even if a Rigidbody2D has
// joined the object since.
b2Body* Collider2D::owningBody() const {
    if (m_ownBody.body()) return m_ownBody.body();
    auto* rb = gameObject().GetComponent<Rigidbody2D>();
    return rb ? rb->body() : nullptr;
}

bool Collider2D::onBody(const b2Body* body_) const {
    return m_fixture && m_fixture->GetBody() == body_;
}

// Can be called repeatedly: an existing fixture is left alone. Each early return leaves m_fixture
// null, so a later call tries again from the start.
void Collider2D::attach() {
    if (m_fixture) return;
    Rigidbody2D* rb = gameObject().GetComponent<Rigidbody2D>();
    b2Body* target = nullptr;
    if (rb) {
        target = rb->body();
        if (!target) return;  // the Rigidbody2D takes us in when it is enabled
    } else {
        target = m_ownBody.Create(*this, BodyType::Static);
    }

    std::vector<Vec2> outline;
    if (!this->outline(outline)) return;
    // The scale is baked into the vertices. A negative scale mirrors the outline and reverses its
    // winding, which does no harm because the hull is rebuilt counter-clockwise.
    const Vec2 scale = transform().LossyScale();
    for (Vec2& p : outline) {
        const b2Vec2 m = pu::ToMetres(Vec2{p.x * scale.x, p.y * scale.y});
        p = {m.x, m.y};
    }
    // The test is written as a negated "within" so that NaN fails it too; NaN would also break the
    // ordering that the sort in hullOf relies on.
    for (Vec2 p : outline)
        if (!(std::abs(p.x) <= MAX_EXTENT && std::abs(p.y) <= MAX_EXTENT)) {
            if (!m_warned)
                Log::Error(std::string(TypeName()) + " on \"" + gameObject().name() +
                           "\": the outline reaches beyond " + std::to_string(int(MAX_EXTENT)) +
                           " m; it has no shape");
            m_warned = true;
            return;
        }
    const std::vector<Vec2> hull = hullOf(outline);
    if (hull.empty() || hull.size() > std::size_t(MAX_POINTS)) {
        if (!m_warned)
            Log::Error(std::string(TypeName()) + " on \"" + gameObject().name() +
                       "\": the outline is too small or flat to collide; it has no shape");
        m_warned = true;
        return;
    }
    std::vector<b2Vec2> vertices;
    for (Vec2 p : hull) vertices.emplace_back(p.x, p.y);
    // A local shape is enough, because CreateFixture clones it.
    b2PolygonShape shape;
    shape.Set(vertices.data(), int32(vertices.size()));
    b2FixtureDef def;
    def.shape = &shape;
    def.density = m_density;
    def.friction = m_friction;
    def.restitution = m_restitution;
    RequireRoom();  // Box2D does not check its allocations
    m_fixture = target->CreateFixture(&def);
    if (rb) rb->applyMass();
}

// The fixture goes before the own body that may carry it. The pointer is cleared even when no body
// is found, since a Box2D body takes its fixtures with it. A second call, as from OnDestroy after
// OnDisable, finds nothing left to destroy.
void Collider2D::detach() {
    if (m_fixture)
        if (b2Body* b = owningBody()) b->DestroyFixture(m_fixture);
    m_fixture = nullptr;
    m_ownBody.Destroy();
    if (auto* rb = gameObject().GetComponent<Rigidbody2D>()) rb->applyMass();
}

void Collider2D::OnEnable() {
    m_live = true;
    attach();
}

void Collider2D::OnDisable() {
    m_live = false;
    detach();
}

void Collider2D::OnDestroy() {
    m_live = false;
    detach();
}

// Applies the same lower limits as the setters but does not rebuild; the values take effect at the
// next attach().
void Collider2D::Deserialize(FieldReader& fields_) {
    fields_.Read("offset", m_offset);
    fields_.Read("density", m_density);
    fields_.Read("friction", m_friction);
    fields_.Read("restitution", m_restitution);
    m_density = std::max(0.0f, m_density);
    m_friction = std::max(0.0f, m_friction);
    m_restitution = std::max(0.0f, m_restitution);
}

BoxCollider2D& BoxCollider2D::SetSize(Vec2 size_) {
    m_size = size_;
    refresh();
    return *this;
}

// The negated comparisons refuse NaN along with zero and negative sizes. Size (100, 40) with
// offset (10, 0) spans x from -40 to 60 and y from -20 to 20.
bool BoxCollider2D::outline(std::vector<Vec2>& localUnits_) const {
    if (!(m_size.x > 0) || !(m_size.y > 0)) return false;
    const float hx = m_size.x * 0.5f, hy = m_size.y * 0.5f;
    const Vec2 o = offset();
    localUnits_ = {o + Vec2{-hx, -hy}, o + Vec2{hx, -hy}, o + Vec2{hx, hy}, o + Vec2{-hx, hy}};
    return true;
}

void BoxCollider2D::Deserialize(FieldReader& fields_) {
    Collider2D::Deserialize(fields_);
    if (fields_.Read("size", m_size) && (!(m_size.x > 0) || !(m_size.y > 0)))
        fields_.Error("size should be positive both ways; the collider has no shape");
}

PolygonCollider2D& PolygonCollider2D::SetPoints(std::vector<Vec2> points_) {
    m_points = std::move(points_);
    refresh();
    return *this;
}

// SetPoints stores any count, so the limit is enforced here. The points may come in any order, as
// the hull sorts them.
bool PolygonCollider2D::outline(std::vector<Vec2>& localUnits_) const {
    if (m_points.size() < 3 || m_points.size() > std::size_t(MAX_POINTS)) return false;
    localUnits_.clear();
    for (Vec2 p : m_points) localUnits_.push_back(p + offset());
    return true;
}

// Only the count is judged here; points on one line are found in attach(), once they are scaled.
void PolygonCollider2D::Deserialize(FieldReader& fields_) {
    Collider2D::Deserialize(fields_);
    if (fields_.Read("points", m_points) &&
        (m_points.size() < 3 || m_points.size() > std::size_t(MAX_POINTS)))
        fields_.Error("points should hold 3 to " + std::to_string(MAX_POINTS) +
                      " points; the collider has no shape");
}

}  // namespace mirabelto
