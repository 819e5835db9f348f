// An animation clip: curves on properties of an object or its descendants, plus named events.
// The asset is a JSON file under "Animator/":
//   { "name": "In", "length": 0.5,
//     "curves": [ { "path": "Panel", "property": "position.y", "keys": [[0, -200], [0.5, 0]] } ],
//     "events": [ { "time": 0.25, "function": "Three" } ] }
// - "name" defaults to the file name; controllers find a state's clip by it.
// - "length" (seconds, >= 0) defaults to the latest key or event time.
// - "path" is relative to the animated object: "" (the default) is the object itself, "A/B" is B
//   under A. A curve whose object is missing is skipped when applied.
// - "property": position.x, position.y (the anchored position for UI elements, the local position
//   otherwise), scale (x and y together), scale.x, scale.y, rotation (degrees), alpha (every
//   AlphaTarget component of the object), active (on when the value is >= 0.5).
// - "keys": [time, value] pairs with non-decreasing times. Values are linear between keys and
//   hold the first or last key's value outside them.
// - "events" fire once as the played time passes them (see Animator); kept sorted by time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace mirabelto {

enum class AnimatedProperty { PositionX, PositionY, Scale, ScaleX, ScaleY, Rotation, Alpha, Active };

std::optional<AnimatedProperty> ParseAnimatedProperty(const std::string& text_);

struct AnimationKey {
    float time = 0;
    float value = 0;
};

struct AnimationCurve {
    std::string path;
    AnimatedProperty property = AnimatedProperty::PositionX;
    std::vector<AnimationKey> keys;  // never empty in a loaded clip

    float Sample(float time_) const;
};

struct AnimationEvent {
    float time = 0;
    std::string function;
};

class AnimationClip {
  public:
    static std::vector<std::string> Extensions() { return {".json"}; }
    // nullptr with one Log::Error line when malformed (the clip is all or nothing).
    static std::shared_ptr<AnimationClip> LoadFile(const std::string& file_, const std::string& path_);
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& doc_, const std::string& path_);

    const std::string& name() const { return m_name; }
    float length() const { return m_length; }
    const std::vector<AnimationCurve>& curves() const { return m_curves; }
    const std::vector<AnimationEvent>& events() const { return m_events; }

  private:
    std::string m_name;
    float m_length = 0;
    std::vector<AnimationCurve> m_curves;
    std::vector<AnimationEvent> m_events;
};

}  // namespace mirabelto
