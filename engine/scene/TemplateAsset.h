// An object template: a JSON tree of named nodes with their transforms and components.
// Instantiate builds a fresh tree named like the template, at the world origin with no rotation,
// at the root of the scene for new objects; components wake once the whole tree exists.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mirabelto {

class GameObject;

class TemplateAsset {
  public:
    static std::vector<std::string> Extensions() { return {".json"}; }
    static std::shared_ptr<TemplateAsset> LoadFile(const std::string& file_, const std::string& path_);
    // From a document in memory (tests, tools). nullptr with a log line when malformed.
    static std::shared_ptr<TemplateAsset> FromJson(nlohmann::json root_, const std::string& path_);

    const std::string& path() const { return m_path; }
    const std::string& name() const { return m_name; }
    const nlohmann::json& root() const { return m_root; }

    // A fault in the template (a missing sprite, an unknown field) is logged by the first copy only.
    GameObject* Instantiate() const;

  private:
    mutable std::set<std::string, std::less<>> m_reported;  // error lines its copies have logged
    std::string m_path;
    std::string m_name;
    nlohmann::json m_root;
};

}  // namespace mirabelto
