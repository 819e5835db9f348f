// A list of animation states, each named like its clip. The asset is a JSON file under "Animator/":
//   { "name": "FadeOn", "states": [ { "name": "In", "clip": "Fade/FadeOn_In" },
//                                   { "name": "Out", "clip": "Fade/FadeOn_Out" } ] }
// "clip" is the clip's path under "Animator/"; clips load through the engine's asset store and are
// shared. A state whose clip does not load stays listed (HasState is true) but shows nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/AnimationClip.h"

namespace mirabelto {

class AssetStore;

struct AnimatorState {
    std::string name;
    std::string clipPath;                 // under "Animator/"
    std::shared_ptr<AnimationClip> clip;  // nullptr when it did not load
};

class AnimatorController {
  public:
    static std::vector<std::string> Extensions() { return {".json"}; }
    // Needs an Engine for its clips. nullptr with one Log::Error line when the document is
    // malformed; a missing clip is logged on its own and leaves its state empty.
    static std::shared_ptr<AnimatorController> LoadFile(const std::string& file_, const std::string& path_);
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& doc_, const std::string& path_,
                                                        AssetStore* store_);

    const std::string& name() const { return m_name; }
    const std::vector<AnimatorState>& states() const { return m_states; }
    const AnimatorState* FindState(const std::string& name_) const;
    // The states' clips in state order (states without a clip left out).
    std::vector<std::shared_ptr<AnimationClip>> Clips() const;
    // A fresh controller with the same states, sharing the clips.
    std::shared_ptr<AnimatorController> Copy() const { return std::make_shared<AnimatorController>(*this); }

  private:
    std::string m_name;
    std::vector<AnimatorState> m_states;
};

}  // namespace mirabelto
