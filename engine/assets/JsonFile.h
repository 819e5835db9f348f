// Reads a JSON document from a file, logging (never throwing) when it is missing or malformed.
// Documents nested deeper than MAX_JSON_NESTING arrays and objects are refused too: copying and
// writing a document recurse once per level, and no content file comes near the limit.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace mirabelto {

inline constexpr int MAX_JSON_NESTING = 256;

std::optional<nlohmann::json> ReadJsonFile(const std::string& file_);
// How deeply arrays and objects nest in a JSON text (brackets inside strings do not count).
int JsonNesting(const std::string& text_);
// A number that fits a float: the value is stored as one, and a number beyond float range (1e39)
// would be infinity, which no position, size, speed or time can be. out_ gets the value when the
// answer is yes.
bool JsonFiniteFloat(const nlohmann::json& value_, float& out_);

}  // namespace mirabelto
