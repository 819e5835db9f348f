// Reads a JSON document from a file, logging (never throwing) when it is missing or malformed.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace mirabelto {

std::optional<nlohmann::json> ReadJsonFile(const std::string& file_);

}  // namespace mirabelto
