// Lets the pointer hit the graphics of the canvas on the same object. A canvas without an active
// and enabled raycaster is skipped by hit-testing: taps fall through to the canvases behind it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace mirabelto {

class GraphicRaycaster final : public Component {
    MIRABELTO_COMPONENT(GraphicRaycaster)
};

}  // namespace mirabelto
