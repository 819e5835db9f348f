// Finds the fonts that draw the game's text, Latin and Japanese alike, from one family (M+ 1,
// SIL OFL 1.1): Medium for the body text and Black, chunky as the buttons' lettering, for numbers
// and headings. Without it the rounded Motoya L Maruberi (Apache 2.0), then the Japanese gothic.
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
    static constexpr const char* Package = "fonts-mplus";
    static constexpr const char* FallbackPackage = "fonts-motoya-l-maruberi";

    // The first readable font file of `search_`. Fontconfig's best match counts only when it covers
    // Japanese: its fallback for anything else (a Latin-only sans) would draw the labels as boxes.
    // Empty when there is none; `error_` then says which package to install. A user override that
    // cannot be read is reported in `warning_` and the search goes on.
    static std::string Find(const FontSearch& search_, std::string* error_, std::string* warning_ = nullptr);
};

}  // namespace mirabelto
