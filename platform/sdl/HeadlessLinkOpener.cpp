/*
 * Checks a link with IsOpenableLink first: a refused one is logged with the reason, an accepted
 * one traced if tracing is on.
 */
#include "platform/sdl/HeadlessLinkOpener.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "platform/sdl/LinkPolicy.h"

namespace mirabelto {

bool HeadlessLinkOpener::Open(const std::string& url_) {
    std::string why;
    if (!IsOpenableLink(url_, &why)) {
        Log::Error("link not opened (" + why + "): " + url_);
        return false;
    }
    if (Trace::Enabled()) Trace::Emit("link", {{"url", url_}});
    return true;
}

}  // namespace mirabelto
