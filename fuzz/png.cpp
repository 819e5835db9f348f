// PNG headers: any bytes give a size within the texture limit or nothing with a reason.
#include "FuzzSupport.h"
#include "engine/assets/PngSize.h"

using namespace mirabelto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data_, std::size_t size_) {
    const std::string file = fuzz::Scratch::Get().Write("image.png", fuzz::Text(data_, size_));
    std::string why;
    const auto size = ReadPngSize(file, &why);
    if (size) {
        MIRABELTO_FUZZ_CHECK(size->w > 0 && size->h > 0);
        MIRABELTO_FUZZ_CHECK(size->w <= MaxTextureSide && size->h <= MaxTextureSide);
    } else {
        MIRABELTO_FUZZ_CHECK(!why.empty());
    }
    return 0;
}
