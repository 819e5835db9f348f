/*
 * Checks a link against IsOpenableLink, then starts the opener program with it; either failure is
 * logged and returns false.
 */
#include "platform/sdl/SdlLinkOpener.h"

#include "engine/core/Log.h"
#include "platform/sdl/ChildProcess.h"
#include "platform/sdl/LinkPolicy.h"

namespace mirabelto {

SdlLinkOpener::SdlLinkOpener(std::string program_) : m_program(std::move(program_)) {}

bool SdlLinkOpener::Open(const std::string& url_) {
    std::string why;
    if (!IsOpenableLink(url_, &why)) {
        Log::Error("link not opened (" + why + "): " + url_);
        return false;
    }
    std::string error;
    if (!ChildProcess::SpawnDetached({m_program, url_}, &error)) {
        Log::Error("cannot open link " + url_ + ": " + error);
        return false;
    }
    // True means only that the opener started, not that a page was shown.
    return true;
}

}  // namespace mirabelto
