/*
 * Loads a sound file as a clip asset, decoding short clips unless the stream-everything switch is
 * on.
 */
#include "engine/audio/AudioClipAsset.h"

#include "engine/assets/AssetPath.h"

namespace mirabelto {

namespace {
bool g_streamEverything = false;
}

void AudioClipAsset::SetStreamEverything(bool on_) {
    g_streamEverything = on_;
}

std::shared_ptr<AudioClipAsset> AudioClipAsset::LoadFile(const std::string& file_, const std::string& path_) {
    // Load rejects zero-frame clips, so a limit of 0.0 streams all it accepts.
    auto clip = AudioClip::Load(file_, AssetName(path_), AudioClip::SampleFormat::Int16,
                                g_streamEverything ? 0.0 : StreamAbove);
    if (!clip) return nullptr;
    return std::make_shared<AudioClipAsset>(std::move(clip));
}

}  // namespace mirabelto
