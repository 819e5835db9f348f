// A sound as an asset: "Audio/SE/se_ok" is "Audio/SE/se_ok.ogg" (or ".wav"), loaded once and shared.
// Effects and voices are decoded at load; clips longer than StreamAbove (music) are only checked
// and measured, and stream from their file while they play. The clip is named after the last path
// segment ("se_ok"), which is how the trace reports it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace mirabelto {

class AudioClipAsset {
  public:
    static std::vector<std::string> Extensions() { return {".ogg", ".wav"}; }
    // Seconds; the game's effects and voices stay under 2 s, its music loops run 8-16 s.
    static constexpr double StreamAbove = 4.0;
    // nullptr with one Log::Error line (from the decoder) when the file cannot be decoded.
    static std::shared_ptr<AudioClipAsset> LoadFile(const std::string& file_, const std::string& path_);
    // A run that plays no sample (headless) loads every clip as music is loaded: checked and
    // measured, never decoded; its lengths, and so the play, stay the same. Off unless asked for.
    static void SetStreamEverything(bool on_);

    explicit AudioClipAsset(std::shared_ptr<AudioClip> clip_) : m_clip(std::move(clip_)) {}
    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }

  private:
    std::shared_ptr<AudioClip> m_clip;
};

}  // namespace mirabelto
