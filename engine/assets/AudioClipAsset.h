// A sound as an asset: "Audio/SE/se_ok" is "Audio/SE/se_ok.ogg" (or ".wav"), decoded once and shared.
// The clip is named after the last path segment ("se_ok"), which is how the trace reports it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace mirabelto {

class AudioClipAsset {
  public:
    static std::vector<std::string> Extensions() { return {".ogg", ".wav"}; }
    // nullptr with one Log::Error line (from the decoder) when the file cannot be decoded.
    static std::shared_ptr<AudioClipAsset> LoadFile(const std::string& file_, const std::string& path_);

    explicit AudioClipAsset(std::shared_ptr<AudioClip> clip_) : m_clip(std::move(clip_)) {}
    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }

  private:
    std::shared_ptr<AudioClip> m_clip;
};

}  // namespace mirabelto
