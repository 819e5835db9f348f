#include "engine/audio/AudioClipAsset.h"

#include "engine/assets/AssetPath.h"

namespace mirabelto {

std::shared_ptr<AudioClipAsset> AudioClipAsset::LoadFile(const std::string& file_, const std::string& path_) {
    auto clip = AudioClip::Load(file_, AssetName(path_), AudioClip::SampleFormat::Int16, StreamAbove);
    if (!clip) return nullptr;
    return std::make_shared<AudioClipAsset>(std::move(clip));
}

}  // namespace mirabelto
