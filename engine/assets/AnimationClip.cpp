/*
 * Builds clips from JSON and samples their curves. FromJson checks the document piece by piece and
 * gives up at the first mistake with one logged line and a null result, so a half-read clip never
 * gets out. It leaves keys and events in time order and each curve with at least one key, which
 * Sample's search, the event cursor and the length all build on.
 */
#include "engine/assets/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetPath.h"
#include "engine/assets/JsonFile.h"
#include "engine/core/Log.h"

namespace mirabelto {

// The text must match exactly, capitals included; anything else gives nullopt, which FromJson
// reports as an unknown property.
std::optional<AnimatedProperty> ParseAnimatedProperty(const std::string& text_) {
    static const std::pair<const char*, AnimatedProperty> Names[] = {
        {"position.x", AnimatedProperty::PositionX}, {"position.y", AnimatedProperty::PositionY},
        {"scale", AnimatedProperty::Scale},          {"scale.x", AnimatedProperty::ScaleX},
        {"scale.y", AnimatedProperty::ScaleY},       {"rotation", AnimatedProperty::Rotation},
        {"alpha", AnimatedProperty::Alpha},          {"active", AnimatedProperty::Active},
    };
    for (auto& [name, prop] : Names)
        if (text_ == name) return prop;
    return std::nullopt;
}

// Holds the first value before the first key and the last value after the last, and goes in a
// straight line between. With keys [0, 0] and [2, 10], time 0.5 lies a quarter into the segment
// and gives 2.5.
float AnimationCurve::Sample(float time_) const {
    if (keys.empty()) return 0;
    if (time_ <= keys.front().time) return keys.front().value;
    if (time_ >= keys.back().time) return keys.back().value;
    // First key strictly after time_; the one before it starts the segment.
    auto next = std::upper_bound(keys.begin(), keys.end(), time_,
                                 [](float t_, const AnimationKey& k_) { return t_ < k_.time; });
    // The two early returns leave a time inside the key range, so the search finds neither the
    // first key nor the end and there is a key before it.
    auto prev = next - 1;
    const float span = next->time - prev->time;
    if (span <= 0) return next->value;
    const float f = (time_ - prev->time) / span;
    return prev->value + (next->value - prev->value) * f;
}

std::shared_ptr<AnimationClip> AnimationClip::LoadFile(const std::string& file_, const std::string& path_) {
    auto doc = ReadJsonFile(file_);
    if (!doc) return nullptr;
    return FromJson(*doc, path_);
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& doc_, const std::string& path_) {
    // Returns a null pointer so that each check can log and leave in one statement.
    auto bad = [&](const std::string& why_) {
        Log::Error(path_ + ": animation clip " + why_);
        return nullptr;
    };
    if (!doc_.is_object()) return bad("must be a JSON object");
    auto clip = std::make_shared<AnimationClip>();
    // The name taken from the path stands unless the document gives its own.
    clip->m_name = AssetName(path_);
    if (auto it = doc_.find("name"); it != doc_.end()) {
        if (!it->is_string()) return bad("has a \"name\" that is not text");
        clip->m_name = it->get<std::string>();
    }
    // Latest key or event time so far. It starts at 0, so a clip with neither has length 0 and
    // negative times cannot make the length negative.
    float latest = 0;

    if (auto it = doc_.find("curves"); it != doc_.end()) {
        if (!it->is_array()) return bad("has \"curves\" that are not a list");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const auto& c = (*it)[i];
            const std::string where = "curve " + std::to_string(i) + " ";
            if (!c.is_object()) return bad(where + "is not an object");
            AnimationCurve curve;
            // Without a "path" the curve keeps an empty one, which means the animated object
            // itself.
            if (auto p = c.find("path"); p != c.end()) {
                if (!p->is_string()) return bad(where + "has a \"path\" that is not text");
                curve.path = p->get<std::string>();
            }
            auto prop = c.find("property");
            if (prop == c.end() || !prop->is_string()) return bad(where + "needs a \"property\"");
            auto parsed = ParseAnimatedProperty(prop->get<std::string>());
            if (!parsed)
                return bad(where + "animates the unknown property \"" + prop->get<std::string>() + "\"");
            curve.property = *parsed;
            auto keys = c.find("keys");
            // An empty list is refused here, which is what lets the code below take the last key
            // without asking.
            if (keys == c.end() || !keys->is_array() || keys->empty())
                return bad(where + "needs a list of \"keys\"");
            for (const auto& k : *keys) {
                AnimationKey key;
                if (!k.is_array() || k.size() != 2 || !JsonFiniteFloat(k[0], key.time) ||
                    !JsonFiniteFloat(k[1], key.value))
                    return bad(where + "has a key that is not [time, value] (numbers within float range)");
                // Equal times are allowed and make a step: with [1, 5] followed by [1, 8] the
                // curve runs up to 5 and has the value 8 from second 1 on.
                if (!curve.keys.empty() && key.time < curve.keys.back().time)
                    return bad(where + "has keys out of time order");
                curve.keys.push_back(key);
            }
            // The keys are in order, so the last one is the curve's latest.
            latest = std::max(latest, curve.keys.back().time);
            clip->m_curves.push_back(std::move(curve));
        }
    }

    if (auto it = doc_.find("events"); it != doc_.end()) {
        if (!it->is_array()) return bad("has \"events\" that are not a list");
        for (const auto& e : *it) {
            float time = 0;
            if (!e.is_object() || !e.contains("time") || !JsonFiniteFloat(e["time"], time) ||
                !e.contains("function") || !e["function"].is_string() ||
                e["function"].get<std::string>().empty())
                return bad("has an event without a number \"time\" and a \"function\" name");
            // Events may be written in any order, unlike keys; they are sorted once all are read,
            // since the cursor stops at the first event later than its time.
            clip->m_events.push_back({time, e["function"].get<std::string>()});
            latest = std::max(latest, clip->m_events.back().time);
        }
        // Stable: events at the same time fire in the order they were written.
        std::stable_sort(
            clip->m_events.begin(), clip->m_events.end(),
            [](const AnimationEvent& a_, const AnimationEvent& b_) { return a_.time < b_.time; });
    }

    // Keys up to 2 and an event at 2.5 give a length of 2.5. A "length" in the document replaces
    // that, longer or shorter. Animator multiplies its normalized time by this length and the
    // playable graph stops its shown time there, so keys and events beyond a shorter one are not
    // reached.
    clip->m_length = latest;
    if (auto it = doc_.find("length"); it != doc_.end()) {
        float length = 0;
        if (!JsonFiniteFloat(*it, length) || length < 0)
            return bad("has a \"length\" that is not a number >= 0");
        clip->m_length = length;
    }
    return clip;
}

}  // namespace mirabelto
