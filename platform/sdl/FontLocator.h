// Finds the fonts that draw the game's text, Latin and Japanese alike: a rounded face for the
// body text (Motoya L Maruberi, Apache 2.0) and a heavy one for numbers and lettering (M+ 1 Black,
// SIL OFL 1.1), each with the Japanese gothic as the fallback.
#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"

namespace mirabelto {

// Where to look, in order. Default() is the real machine; tests build their own.
struct FontSearch {
    std::string userFile;            // MIRABELTO_FONT: a font file chosen by the user
    std::vector<std::string> paths;  // files of the Debian Japanese gothic font, first one wins
    bool fontconfig = false;         // ask fontconfig last, for a font that covers Japanese
    std::string fontconfigFile;      // the fontconfig configuration to use; empty: the system's

    static FontSearch Default(FontStyle style_ = FontStyle::Regular);
};

class FontLocator {
  public:
    static constexpr const char* Package = "fonts-motoya-l-maruberi";
    static constexpr const char* BoldPackage = "fonts-mplus";
    static const char* PackageOf(FontStyle style_) { return style_ == FontStyle::Bold ? BoldPackage : Package; }

    // The first readable font file of `search_`. Fontconfig's best match counts only when it covers
    // Japanese: its fallback for anything else (a Latin-only sans) would draw the labels as boxes.
    // Empty when there is none; `error_` then says which package to install. A user override that
    // cannot be read is reported in `warning_` and the search goes on.
    static std::string Find(const FontSearch& search_, std::string* error_, std::string* warning_ = nullptr);
};

}  // namespace mirabelto
