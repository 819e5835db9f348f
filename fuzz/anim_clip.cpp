// Animation clips: any document is a clip or nothing; a clip holds only finite times and values,
// keys in time order and events sorted, so sampling and playing it stay within numbers.
#include <cmath>

#include "FuzzSupport.h"
#include "engine/assets/AnimationClip.h"

using namespace mirabelto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data_, std::size_t size_) {
    const std::string file = fuzz::Scratch::Get().Write("Animator/Fuzz.json", fuzz::Text(data_, size_));
    const auto clip = AnimationClip::LoadFile(file, "Fuzz");
    if (!clip) return 0;
    MIRABELTO_FUZZ_CHECK(std::isfinite(clip->length()) && clip->length() >= 0);
    for (const AnimationCurve& curve : clip->curves()) {
        MIRABELTO_FUZZ_CHECK(!curve.keys.empty());
        for (std::size_t i = 0; i < curve.keys.size(); ++i) {
            MIRABELTO_FUZZ_CHECK(std::isfinite(curve.keys[i].time) && std::isfinite(curve.keys[i].value));
            if (i > 0) MIRABELTO_FUZZ_CHECK(curve.keys[i - 1].time <= curve.keys[i].time);
        }
        for (const float t : {-1.0f, 0.0f, clip->length() / 3, clip->length() / 2, clip->length(),
                              curve.keys.front().time, curve.keys.back().time, clip->length() + 1})
            MIRABELTO_FUZZ_CHECK(std::isfinite(curve.Sample(t)));
    }
    for (std::size_t i = 0; i < clip->events().size(); ++i) {
        MIRABELTO_FUZZ_CHECK(std::isfinite(clip->events()[i].time));
        MIRABELTO_FUZZ_CHECK(!clip->events()[i].function.empty());
        if (i > 0) MIRABELTO_FUZZ_CHECK(clip->events()[i - 1].time <= clip->events()[i].time);
    }
    return 0;
}
