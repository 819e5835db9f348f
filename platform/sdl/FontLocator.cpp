#include "platform/sdl/FontLocator.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/sdl/ChildProcess.h"

namespace mirabelto {
namespace {

bool readable(const std::string& path_) {
    return !path_.empty() && access(path_.c_str(), R_OK) == 0;
}

}  // namespace

FontSearch FontSearch::Default() {
    FontSearch s;
    if (const char* env = std::getenv("MIRABELTO_FONT")) s.userFile = env;
    // What `dpkg -L fonts-ipafont-gothic` installs, then the alternatives link it registers.
    s.paths = {
        "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
        "/usr/share/fonts/truetype/ipafont-gothic/ipag.ttf",
        "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
        "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
    };
    s.fcMatch = "fc-match";
    return s;
}

std::string FontLocator::Find(const FontSearch& search_, std::string* error_, std::string* warning_) {
    if (!search_.userFile.empty()) {
        if (readable(search_.userFile)) return search_.userFile;
        if (warning_) *warning_ = "MIRABELTO_FONT names " + search_.userFile + ", which cannot be read";
    }
    for (const std::string& p : search_.paths)
        if (readable(p)) return p;
    if (!search_.fcMatch.empty()) {
        // A missing fc-match simply fails to start; that is the same as no answer.
        std::string out;
        if (ChildProcess::RunCapture({search_.fcMatch, "-f", "%{file}", ":lang=ja"}, &out)) {
            while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
            if (readable(out)) return out;
        }
    }
    if (error_)
        *error_ = std::string("no font for the game's text was found; install the Debian package ") +
                  Package + " (or set MIRABELTO_FONT to a .ttf file)";
    return {};
}

}  // namespace mirabelto
