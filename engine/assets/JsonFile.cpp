#include "engine/assets/JsonFile.h"

#include <fstream>
#include <sstream>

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
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        Log::Error(file_ + " is not valid JSON");
        return std::nullopt;
    }
    return doc;
}

}  // namespace mirabelto
