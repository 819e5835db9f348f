// Animator controllers: any document is a controller or nothing; its states load their clips
// through the asset store (our test clips sit beside the input), and a copy shares them.
#include "FuzzSupport.h"
#include "engine/assets/AnimatorController.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"

using namespace mirabelto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data_, std::size_t size_) {
    fuzz::Scratch::Get().Write("content/Animator/Fuzz.json", fuzz::Text(data_, size_));
    Engine engine;
    engine.assets().SetRoots({(fuzz::Scratch::Get().Path() / "content").string(),
                              std::string(MIRABELTO_FUZZ_FIXTURES) + "/assets"});
    const auto controller = engine.assets().Load<AnimatorController>("Animator/Fuzz");
    if (!controller) return 0;
    std::size_t withClip = 0;
    for (const AnimatorState& state : controller->states()) {
        MIRABELTO_FUZZ_CHECK(controller->FindState(state.name) != nullptr);
        if (state.clip) ++withClip;
    }
    const auto copy = controller->Copy();
    MIRABELTO_FUZZ_CHECK(copy->Clips() == controller->Clips());
    MIRABELTO_FUZZ_CHECK(controller->Clips().size() == withClip);
    return 0;
}
