#include "platform/web/WebLinkOpener.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "platform/sdl/LinkPolicy.h"

namespace mirabelto {
namespace {

// noopener: the store page gets no handle back on the game's tab.
// clang-format off
EM_JS(int, web_open_tab, (const char* url), {
    // With noopener the browser hands back null even when the tab opened, so there is no answer
    // to read; a blocked pop-up is the browser's own message to the player.
    window.open(UTF8ToString(url), "_blank", "noopener");
    return 1;
});
// clang-format on

}  // namespace

bool WebLinkOpener::Open(const std::string& url_) {
    std::string why;
    if (!IsOpenableLink(url_, &why)) {
        Log::Error("link not opened (" + why + "): " + url_);
        return false;
    }
    if (Trace::Enabled()) Trace::Emit("link", {{"url", url_}});
    return web_open_tab(url_.c_str()) != 0;
}

}  // namespace mirabelto
