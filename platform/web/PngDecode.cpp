// In a page SDL2_image decodes every picture (stb_image); the desktop's libdeflate is not there.
#include "platform/sdl/PngDecode.h"

namespace mirabelto {

SDL_Surface* DecodePngArgb(const std::string&, bool*) {
    return nullptr;
}

}  // namespace mirabelto
