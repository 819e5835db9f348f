#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ParticleEmitter.h"

using namespace mirabelto;

namespace {
struct Particles : ::testing::Test {
    Engine engine;
    ParticleEmitter* emitter = nullptr;
    void SetUp() override {
        emitter = engine.CreateObject("Sparkles", nullptr, true)->AddComponent<ParticleEmitter>();
        emitter->SetRate(60).SetLifetime(0.5f);
    }
    void seconds(float s_) {
        for (float t = 0; t < s_; t += 1 / 60.0f) engine.Frame(1 / 60.0f);
    }
};
}  // namespace

// Emission at its rate, particles gone after their lifetime, nothing left after Stop.
TEST_F(Particles, EmitAtTheRateLiveTheirLifetimeAndStopClearsThem) {
    EXPECT_EQ(emitter->ParticleCount(), 0u);  // not playing until asked
    emitter->Play();
    seconds(0.25f);
    EXPECT_NEAR(double(emitter->ParticleCount()), 15, 2);
    seconds(1.0f);
    // Steady state: rate × lifetime alive at once.
    EXPECT_NEAR(double(emitter->ParticleCount()), 30, 2);
    emitter->Stop();
    EXPECT_EQ(emitter->ParticleCount(), 0u);
    seconds(0.5f);
    EXPECT_EQ(emitter->ParticleCount(), 0u);
    EXPECT_FALSE(emitter->raycastTarget());  // taps pass through the effect
}

TEST_F(Particles, HidingTheObjectStopsTheEffect) {
    emitter->Play();
    seconds(0.25f);
    emitter->gameObject().SetActive(false);
    EXPECT_FALSE(emitter->isPlaying());
    EXPECT_EQ(emitter->ParticleCount(), 0u);
}
