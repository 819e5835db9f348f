/*
 * Passes a link to the engine's opener service when one is registered.
 */
#include "game/scenes/result/URL.h"

#include "engine/core/Engine.h"
#include "engine/render/Window.h"

namespace mirabelto::game {

void URL::Open(const std::string& url_) {
    if (LinkOpener* links = Engine::Get().GetService<LinkOpener>()) links->Open(url_);
}

}  // namespace mirabelto::game
