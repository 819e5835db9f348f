// The size of the game's viewport in pixels, as the host sees it. The host owns one and hands it to
// the engine with Engine::SetService<Screen>; canvases size themselves from it and the renderer
// begins its frames with it. Without one, the reference portrait size is assumed.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/ReferenceSize.h"

namespace mirabelto {

struct Screen {
    static constexpr IntSize DEFAULT_SIZE = REFERENCE_SIZE;

    IntSize size = DEFAULT_SIZE;  // pixels; the host updates it when the window changes
    Rect safeArea;                // pixels, y-down; empty means the whole screen

    // The current viewport size: the service's when the host set one and it has an area.
    static IntSize Current() {
        if (Engine::Exists())
            if (const Screen* s = Engine::Get().GetService<Screen>(); s && s->size.w > 0 && s->size.h > 0)
                return s->size;
        return DEFAULT_SIZE;
    }
};

}  // namespace mirabelto
