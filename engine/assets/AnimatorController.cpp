/*
 * Turns a JSON document into a list of named states and resolves each state's clip through an
 * asset store. LoadFile parses the file and passes the document to FromJson with the running
 * engine's store, or a null store when no Engine exists. FromJson builds the whole state list
 * before it asks for a clip, so a malformed document returns nullptr and a missing clip does not.
 * FindState serves both the duplicate check while building and lookups afterwards.
 */
#include "engine/assets/AnimatorController.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetPath.h"
#include "engine/assets/JsonFile.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace mirabelto {

std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& file_,
                                                                 const std::string& path_) {
    auto doc = ReadJsonFile(file_);
    if (!doc) return nullptr;
    return FromJson(*doc, path_, Engine::Exists() ? &Engine::Get().assets() : nullptr);
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& doc_,
                                                                 const std::string& path_,
                                                                 AssetStore* store_) {
    auto bad = [&](const std::string& why_) {
        Log::Error(path_ + ": animator controller " + why_);
        return nullptr;
    };
    if (!doc_.is_object()) return bad("must be a JSON object");
    auto controller = std::make_shared<AnimatorController>();
    controller->m_name = AssetName(path_);
    if (auto it = doc_.find("name"); it != doc_.end()) {
        if (!it->is_string()) return bad("has a \"name\" that is not text");
        controller->m_name = it->get<std::string>();
    }
    auto states = doc_.find("states");
    if (states == doc_.end() || !states->is_array()) return bad("needs a list of \"states\"");
    for (const auto& s : *states) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("clip") ||
            !s["clip"].is_string())
            return bad("has a state without a \"name\" and a \"clip\" path");
        AnimatorState state{s["name"].get<std::string>(), s["clip"].get<std::string>(), nullptr};
        // Searches the states added so far, so the second of two equal names rejects the whole
        // document. FindState can then return its first match as the only one.
        if (controller->FindState(state.name)) return bad("has two states named \"" + state.name + "\"");
        controller->m_states.push_back(std::move(state));
    }
    // Clips load after the document has proved sound, so a bad controller costs no clip loads.
    for (AnimatorState& state : controller->m_states) {
        // With a null store each clip stays nullptr, so each state is logged below and the
        // controller is still returned.
        if (store_) state.clip = store_->Load<AnimationClip>("Animator/" + state.clipPath);
        if (!state.clip)
            Log::Error(path_ + ": state \"" + state.name + "\" has no clip \"Animator/" + state.clipPath +
                       "\"");
    }
    return controller;
}

// The pointer goes into m_states: it is valid only while this controller lives and its list stays
// unchanged.
const AnimatorState* AnimatorController::FindState(const std::string& name_) const {
    for (const AnimatorState& s : m_states)
        if (s.name == name_) return &s;
    return nullptr;
}

std::vector<std::shared_ptr<AnimationClip>> AnimatorController::Clips() const {
    std::vector<std::shared_ptr<AnimationClip>> clips;
    for (const AnimatorState& s : m_states)
        if (s.clip) clips.push_back(s.clip);
    return clips;
}

}  // namespace mirabelto
