/*
 * Reads a file whole, measures its bracket nesting and only then parses it, so a document nested
 * too deeply is refused before a JSON tree is built. A failure is logged with the file name and
 * comes back as nullopt.
 */
#include "engine/assets/JsonFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace mirabelto {

std::optional<nlohmann::json> ReadJsonFile(const std::string& file_) {
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        Log::Error("cannot read " + file_);
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    if (JsonNesting(body) > MAX_JSON_NESTING) {
        Log::Error(file_ + " nests arrays and objects deeper than " + std::to_string(MAX_JSON_NESTING) +
                   " levels; refused");
        return std::nullopt;
    }
    nlohmann::json doc = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        Log::Error(file_ + " is not valid JSON");
        return std::nullopt;
    }
    return doc;
}

// For {"a":[1,"]"]} the depth rises to 1, then 2; the quoted bracket is skipped, so the answer is
// 2.
int JsonNesting(const std::string& text_) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text_) {
        if (inString) {
            // The character after a backslash never ends the string: \" stays inside, while in \\"
            // the second backslash clears the flag and the quote closes.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// out_ is left untouched on false, so a default the caller put there survives.
bool JsonFiniteFloat(const nlohmann::json& value_, float& out_) {
    if (!value_.is_number()) return false;
    const float v = value_.get<float>();
    if (!std::isfinite(v)) return false;
    out_ = v;
    return true;
}

}  // namespace mirabelto
