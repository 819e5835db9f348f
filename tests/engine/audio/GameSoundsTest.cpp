// The sounds tools/sound makes at build time: each decodes, has the length its use needs, and is
// not silence. Catches a generator that quietly writes an empty or cut-off file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioClip.h"
#include "mirabelto/BuildTree.h"

namespace mirabelto {
namespace {

struct GameSound {
    const char* path;  // runtime asset path
    double minSeconds;
    double maxSeconds;
};

class GameSoundFile : public testing::TestWithParam<GameSound> {};

TEST_P(GameSoundFile, DecodesWithSoundInIt) {
    const std::string file = std::string(build::GeneratedContentDir) + "/" + GetParam().path + ".ogg";
    auto clip = AudioClip::Load(file, GetParam().path);
    ASSERT_NE(clip, nullptr) << file;
    EXPECT_GE(clip->Length(), GetParam().minSeconds);
    EXPECT_LE(clip->Length(), GetParam().maxSeconds);
    int peak = 0;
    for (std::int16_t s : clip->Int16Samples()) peak = std::max(peak, std::abs(int(s)));
    // Music and the falls sit well under full scale by their loudness targets: -24 dBFS is silence
    // for none of them.
    EXPECT_GT(peak, 32767 / 16);
}

// Music loops run 8-16 s; the in-game loop's tempo is what the round's end speeds up.
INSTANTIATE_TEST_SUITE_P(
    Content, GameSoundFile,
    testing::Values(
        GameSound{"Audio/BGM/BGM_Title01", 8, 16}, GameSound{"Audio/BGM/BGM_InGame01", 8, 16},
        GameSound{"Audio/BGM/BGM_Result01", 8, 16}, GameSound{"Audio/SE/SE_Click01", 0.03, 0.3},
        GameSound{"Audio/SE/SE_Fall01", 0.3, 1.2}, GameSound{"Audio/SE/Voice_CountDown3", 0.15, 1.0},
        GameSound{"Audio/SE/Voice_CountDown2", 0.15, 1.0}, GameSound{"Audio/SE/Voice_CountDown1", 0.15, 1.0},
        GameSound{"Audio/SE/Voice_Start", 0.15, 1.2}, GameSound{"Audio/SE/Voice_Complete", 0.15, 1.5},
        GameSound{"Audio/SE/Voice_Ojisan", 0.2, 1.5}, GameSound{"Audio/SE/Voice_Obasan", 0.2, 1.5},
        GameSound{"Audio/SE/Voice_AngryOjisan01", 0.2, 2.0},
        GameSound{"Audio/SE/Voice_AngryObasan01", 0.2, 2.0}),
    [](const auto& info_) {
        std::string name = info_.param.path;
        return name.substr(name.rfind('/') + 1);
    });

}  // namespace
}  // namespace mirabelto
