/*
 * Picks the font file by trying sources in a fixed order: the user's file, the listed paths, then
 * fontconfig. Default fills a FontSearch for the machine, and Find walks it and returns at the
 * first readable hit, so a fontconfig configuration is loaded only when nothing earlier could be
 * read. No state is kept between calls.
 */
#include "platform/sdl/FontLocator.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdlib>

namespace mirabelto {
namespace {

// The empty test lets Find pass in askFontconfig's empty answer without a check of its own.
bool readable(const std::string& path_) {
    return !path_.empty() && access(path_.c_str(), R_OK) == 0;
}

// A configuration of our own rather than FcInit's global one: nothing stays loaded after the one
// lookup a run makes, and a test can hand in a configuration of its own.
FcConfig* loadConfig(const std::string& file_) {
    // This call also scans the fonts; the branch for a named file has to parse and build in two
    // steps.
    if (file_.empty()) return FcInitLoadConfigAndFonts();
    FcConfig* config = FcConfigCreate();
    if (!config) return nullptr;
    const auto* name = reinterpret_cast<const FcChar8*>(file_.c_str());
    // FcTrue makes a missing file an error. Without FcConfigBuildFonts the configuration would
    // hold no fonts to match. On failure it is destroyed here, since the caller sees only null.
    if (!FcConfigParseAndLoad(config, name, FcTrue) || !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

std::string askFontconfig(const std::string& configFile_) {
    FcConfig* config = loadConfig(configFile_);
    if (!config) return {};
    std::string found;
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* japanese = FcLangSetCreate();
    const auto* ja = reinterpret_cast<const FcChar8*>("ja");
    // The pattern takes its own copy of the language set, so both are destroyed separately below.
    if (pattern && japanese && FcLangSetAdd(japanese, ja) &&
        FcPatternAddLangSet(pattern, FC_LANG, japanese)) {
        // FcFontMatch expects both substitutions first: the configuration's rules, then defaults
        // for what is still unset.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            FcLangSet* covers = nullptr;
            // The best match may be a font without Japanese, so its own language set is checked; a
            // match differing only in territory still passes. Both pointers belong to `match`,
            // hence the path is copied before that is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                FcPatternGetLangSet(match, FC_LANG, 0, &covers) == FcResultMatch &&
                FcLangSetHasLang(covers, ja) != FcLangDifferentLang)
                found = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
    }
    if (japanese) FcLangSetDestroy(japanese);
    if (pattern) FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

}  // namespace

FontSearch FontSearch::Default(FontStyle style_) {
    FontSearch s;
    // When the variable is unset or empty, userFile stays empty and Find goes straight to the
    // paths.
    if (const char* env = std::getenv("MIRABELTO_FONT")) s.userFile = env;
    // What `dpkg -L` lists for the face's package (the heavy face falls back on the body's), then
    // the rounded face, last the Japanese gothic and the alternatives link it registers.
    if (style_ == FontStyle::Bold) s.paths.push_back("/usr/share/fonts/opentype/mplus/Mplus1-Black.otf");
    s.paths.push_back("/usr/share/fonts/opentype/mplus/Mplus1-Medium.otf");
    s.paths.push_back("/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf");
    s.paths.insert(s.paths.end(), {
                                      "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                      "/usr/share/fonts/truetype/ipafont-gothic/ipag.ttf",
                                      "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
                                      "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
                                  });
    s.fontconfig = true;
    return s;
}

// `warning_` can be set although a font is returned, while `error_` is written only when the
// result is empty. Neither is cleared here.
std::string FontLocator::Find(const FontSearch& search_, std::string* error_, std::string* warning_) {
    if (!search_.userFile.empty()) {
        if (readable(search_.userFile)) return search_.userFile;
        if (warning_) *warning_ = "MIRABELTO_FONT names " + search_.userFile + ", which cannot be read";
    }
    for (const std::string& p : search_.paths)
        if (readable(p)) return p;
    if (search_.fontconfig) {
        const std::string matched = askFontconfig(search_.fontconfigFile);
        if (readable(matched)) return matched;
    }
    if (error_)
        *error_ = std::string("no font for the game's text was found; install the Debian package ") +
                  Package + " (or set MIRABELTO_FONT to a font file)";
    return {};
}

}  // namespace mirabelto
