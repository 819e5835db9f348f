// Sprite atlases: any document is an atlas whose every sprite lies inside its image, or nothing.
// The input sits beside one of our test images, so documents that name it get that far.
#include <cmath>

#include "FuzzSupport.h"
#include "engine/assets/SpriteAtlas.h"

using namespace mirabelto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data_, std::size_t size_) {
    static const bool imaged = [] {
        fuzz::Scratch::Get().CopyFixture("assets/SpriteAtlas/InGame.png", "SpriteAtlas/InGame.png");
        return true;
    }();
    (void)imaged;
    const std::string file = fuzz::Scratch::Get().Write("SpriteAtlas/Fuzz.json", fuzz::Text(data_, size_));
    const auto atlas = SpriteAtlas::LoadFile(file, "SpriteAtlas/Fuzz");
    if (!atlas) return 0;
    const IntSize image = atlas->imageSize();
    MIRABELTO_FUZZ_CHECK(image.w > 0 && image.h > 0);
    for (const std::string& name : atlas->SpriteNames()) {
        const auto sprite = atlas->GetSprite(name);
        MIRABELTO_FUZZ_CHECK(sprite != nullptr);
        MIRABELTO_FUZZ_CHECK(atlas->GetSprite(name) == sprite);
        const Rect r = sprite->rect();
        MIRABELTO_FUZZ_CHECK(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0);
        MIRABELTO_FUZZ_CHECK(r.x + r.w <= float(image.w) && r.y + r.h <= float(image.h));
        MIRABELTO_FUZZ_CHECK(std::isfinite(sprite->pivot().x) && std::isfinite(sprite->pivot().y));
    }
    return 0;
}
