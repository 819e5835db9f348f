// A small particle effect drawn on a canvas: while playing it emits `rate` particles a second from
// its rectangle's centre (up to `maxParticles` alive at once), each flying off at a speed between
// `speed` [min, max] in a direction within `spread` degrees either side of `direction` (degrees,
// 90 = up), pulled by `gravity` (canvas units per second squared, y-up), shrinking from `size`
// [start, end] and fading out over `lifetime` seconds. Particles are the sprite (`sprite` /
// `atlas`, as Image reads them) tinted by the colour, or squares of the colour without one.
//
// The particles advance with the engine clock; they catch up whenever the emitter is drawn or
// asked for its count, so a headless frame that is not drawn costs nothing. Stop ends emission and
// clears every particle. The emitter is not a raycast target: taps pass through it. Its own
// generator makes the same effect every run without touching the shared one.
#pragma once

#include <random>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/SpriteSource.h"
#include "engine/ui/Graphic.h"

namespace mirabelto {

class ParticleEmitter final : public Graphic {
    MIRABELTO_COMPONENT(ParticleEmitter)
  public:
    ParticleEmitter();

    void Play();
    void Stop();
    bool isPlaying() const { return m_playing; }
    // Particles alive now.
    std::size_t ParticleCount();

    ParticleEmitter& SetRate(float perSecond_) {
        m_rate = perSecond_ > 0 ? perSecond_ : 0;
        return *this;
    }
    ParticleEmitter& SetLifetime(float seconds_) {
        m_lifetime = seconds_ > 0.01f ? seconds_ : 0.01f;
        return *this;
    }

    void Draw(RenderDevice& device_, const Affine2& toScreen_) override;
    void Deserialize(FieldReader& fields_) override;

  protected:
    void Awake() override;
    void OnDisable() override { Stop(); }

  private:
    struct Particle {
        Vec2 position, velocity;
        float age = 0;
    };
    void advanceTo(double now_);
    void step(float dt_);
    void emit();

    std::vector<Particle> m_particles;
    bool m_playing = false, m_playOnAwake = false;
    double m_clock = 0;   // engine time the particles were last advanced to
    float m_pending = 0;  // fraction of a particle owed to the next step
    float m_rate = 30, m_lifetime = 1.2f, m_direction = 90, m_spread = 60, m_gravity = -400;
    Vec2 m_speed{150, 350}, m_size{24, 6};
    int m_maxParticles = 120;
    SpriteSource m_source;
    std::mt19937 m_random{1234u};
};

}  // namespace mirabelto
