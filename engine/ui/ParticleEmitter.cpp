/*
 * Simulates and draws short-lived particles in fixed time steps. Draw and ParticleCount both call
 * advanceTo, which runs as many steps as the engine clock has moved on; each step moves and ages
 * the particles, removes the expired ones and then emits new ones. Positions are kept relative to
 * the rectangle's centre, which is added only when drawing, so live particles follow the element
 * when it moves.
 */
#include "engine/ui/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/QuadBuilder.h"
#include "engine/scene/FieldReader.h"

namespace mirabelto {
namespace {
// Catching up after a long pause in one go would pile every particle at once; steps this short
// keep the motion the same whatever the frame rate, and the cap bounds the work after a pause.
constexpr float STEP = 1.0f / 60.0f;
constexpr int MAX_STEPS = 120;
constexpr float DEG = 0.017453292f;
}  // namespace

ParticleEmitter::ParticleEmitter() {
    SetRaycastTarget(false);
}

void ParticleEmitter::Awake() {
    if (m_playOnAwake) Play();
}

void ParticleEmitter::Play() {
    // The clock restarts only when emission was off, so time spent stopped is not simulated;
    // calling Play again while playing changes nothing.
    if (!m_playing) m_clock = Engine::Exists() ? Engine::Get().Time() : 0;
    m_playing = true;
}

void ParticleEmitter::Stop() {
    m_playing = false;
    m_particles.clear();
    m_pending = 0;
}

std::size_t ParticleEmitter::ParticleCount() {
    if (Engine::Exists()) advanceTo(Engine::Get().Time());
    return m_particles.size();
}

void ParticleEmitter::advanceTo(double now_) {
    // With nothing to simulate, the clock simply follows the time and no steps pile up.
    if (!m_playing && m_particles.empty()) {
        m_clock = now_;
        return;
    }
    int steps = 0;
    // Only whole steps are run and the rest stays owed in m_clock: after 0.04 s two steps run and
    // about 0.007 s waits for the next call.
    while (m_clock + STEP <= now_ && steps < MAX_STEPS) {
        step(STEP);
        m_clock += STEP;
        ++steps;
    }
    // At the cap the remaining time is dropped. A gap of 10 s simulates 2 s of motion and skips
    // the other 8, where keeping them would make the following calls run at the cap too.
    if (steps == MAX_STEPS) m_clock = now_;
}

void ParticleEmitter::step(float dt_) {
    for (Particle& p : m_particles) {
        p.age += dt_;
        p.velocity.y += m_gravity * dt_;
        p.position = p.position + p.velocity * dt_;
    }
    // Expired particles go before new ones are emitted, so their places under the maximum are free
    // within the same step.
    std::erase_if(m_particles, [this](const Particle& p_) { return p_.age >= m_lifetime; });
    if (!m_playing) return;
    // Carries fractions between steps: a rate of 30 adds about half a particle per step, so one
    // appears roughly every second step.
    m_pending += m_rate * dt_;
    while (m_pending >= 1) {
        m_pending -= 1;
        // The debt is paid even when the maximum is reached, so particles that found no room are
        // lost and do not burst out later.
        if (int(m_particles.size()) < m_maxParticles) emit();
    }
}

void ParticleEmitter::emit() {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Maps the random 0..1 to -1..1 around the direction; a direction of 90 with a spread of 60
    // gives angles from 30 to 150 degrees.
    const float angle = (m_direction + m_spread * (unit(m_random) * 2 - 1)) * DEG;
    const float speed = m_speed.x + (m_speed.y - m_speed.x) * unit(m_random);
    Particle p;
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    m_particles.push_back(p);
}

void ParticleEmitter::Draw(RenderDevice& device_, const Affine2& toScreen_) {
    if (Engine::Exists()) advanceTo(Engine::Get().Time());
    if (m_particles.empty()) return;
    const RectTransform* rt = gameObject().rectTransform();
    const Rect r = rt ? rt->LocalRect() : Rect{};
    const Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    const std::shared_ptr<Sprite>& s = m_source.sprite();
    // The largest a particle grows to, so the set never changes over a particle's life.
    const float largest = std::max(m_size.x, m_size.y);
    const TextureId tex = s ? m_source.Texture(device_, SpriteSource::PixelsPerTexel(
                                                            toScreen_, {0, 0, largest, largest}, s->size()))
                            : 0;
    // A sprite without a texture draws nothing, since texture 0 would turn the particles into
    // plain squares.
    if (s && tex == 0) return;
    for (const Particle& p : m_particles) {
        // SetLifetime keeps the lifetime at 0.01 or more, so this division is never by zero.
        // Halfway through, a size of 24 to 6 is 15 and the alpha is at 75%.
        const float t = std::clamp(p.age / m_lifetime, 0.0f, 1.0f);
        const float size = m_size.x + (m_size.y - m_size.x) * t;
        Color c = color();
        c.a *= 1.0f - t * t;  // holds most of its life, then fades quickly
        const Rect q{centre.x + p.position.x - size * 0.5f, centre.y + p.position.y - size * 0.5f, size,
                     size};
        device_.Draw(MakeQuad(toScreen_, q, s ? m_source.SourceRect() : Rect{}, tex, c));
    }
}

void ParticleEmitter::Deserialize(FieldReader& fields_) {
    readGraphicFields(fields_);
    float v = 0;
    // Rate and lifetime use their setters to get the lower limits applied there.
    if (fields_.Read("rate", v)) SetRate(v);
    if (fields_.Read("lifetime", v)) SetLifetime(v);
    fields_.Read("direction", m_direction);
    fields_.Read("spread", m_spread);
    fields_.Read("gravity", m_gravity);
    fields_.Read("speed", m_speed);
    fields_.Read("size", m_size);
    if (fields_.Read("maxParticles", m_maxParticles)) m_maxParticles = std::max(0, m_maxParticles);
    fields_.Read("playOnAwake", m_playOnAwake);
    std::string path, atlas;
    fields_.Read("atlas", atlas);
    if (fields_.Read("sprite", path) && !m_source.Set(atlas, path, {}))
        fields_.Error("sprite \"" + path + "\" not found; particles are drawn as squares");
}

}  // namespace mirabelto
