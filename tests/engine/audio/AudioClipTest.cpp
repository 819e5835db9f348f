#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/AudioTestTones.h"

namespace mirabelto {
namespace {

const std::string Fixtures = std::string(MIRABELTO_TEST_FIXTURES) + "/audio/";

TEST(AudioClip, DecodesOggWithItsLengthAndRate) {
    auto clip = AudioClip::Load(Fixtures + "tone_2s.ogg", "Tone");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "Tone");
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->FrameCount(), 44100u);
    EXPECT_NEAR(clip->Length(), 2.0, 1e-9);
    ASSERT_EQ(clip->Int16Samples().size(), 44100u);
    // The tone is at half scale: the decoded peak shows the samples are real, not zeros.
    int peak = 0;
    for (std::int16_t s : clip->Int16Samples()) peak = std::max(peak, std::abs(int(s)));
    EXPECT_NEAR(peak, 16384, 1200);
}

TEST(AudioClip, DecodesWavInEitherSampleFormat) {
    test::TempDir dir;
    const test::Tone tone{
        .seconds = 0.5, .frequency = 1000, .amplitude = 0.25f, .sampleRate = 48000, .channels = 2};
    ASSERT_TRUE(test::WriteToneWav(dir / "tone.wav", tone));

    auto asInt = AudioClip::Load((dir / "tone.wav").string(), "A");
    auto asFloat = AudioClip::Load((dir / "tone.wav").string(), "B", AudioClip::SampleFormat::Float32);
    ASSERT_NE(asInt, nullptr);
    ASSERT_NE(asFloat, nullptr);
    EXPECT_EQ(asInt->Format(), AudioClip::SampleFormat::Int16);
    EXPECT_EQ(asFloat->Format(), AudioClip::SampleFormat::Float32);
    for (const auto& clip : {asInt, asFloat}) {
        EXPECT_EQ(clip->SampleRate(), 48000);
        EXPECT_EQ(clip->Channels(), 2);
        EXPECT_EQ(clip->FrameCount(), 24000u);
        EXPECT_NEAR(clip->Length(), 0.5, 1e-9);
    }
    // Both formats hand out the same int16 frames (what the OpenAL device uploads).
    std::vector<std::int16_t> a(200), b(200);
    EXPECT_EQ(asInt->CopyInt16(23900, 1000, a.data()), 100u);
    EXPECT_EQ(asFloat->CopyInt16(23900, 1000, b.data()), 100u);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1) << i;
    EXPECT_EQ(asInt->CopyInt16(24000, 10, a.data()), 0u);
}

struct BadFile {
    const char* label;
    std::string (*make)(const test::TempDir&);
};

std::string writeText(const test::TempDir& dir_, const std::string& name_, const std::string& bytes_) {
    std::ofstream(dir_ / name_, std::ios::binary) << bytes_;
    return (dir_ / name_).string();
}

const BadFile BadFiles[] = {
    {"missing", [](const test::TempDir& dir_) { return (dir_ / "nothing-here.ogg").string(); }},
    {"empty", [](const test::TempDir& dir_) { return writeText(dir_, "empty.ogg", ""); }},
    {"garbage",
     [](const test::TempDir& dir_) { return writeText(dir_, "noise.ogg", std::string(4096, '\x5a')); }},
    {"text named wav",
     [](const test::TempDir& dir_) { return writeText(dir_, "notes.wav", "RIFF but not really"); }},
    {"truncated ogg", [](const test::TempDir&) { return Fixtures + "tone_2s_truncated.ogg"; }},
    {"ogg headers only",
     [](const test::TempDir& dir_) {
         std::ifstream in(Fixtures + "tone_2s.ogg", std::ios::binary);
         std::string bytes(3452, '\0');  // up to the first audio page
         in.read(bytes.data(), std::streamsize(bytes.size()));
         return writeText(dir_, "headers.ogg", bytes);
     }},
    {"ogg with a damaged page",
     [](const test::TempDir& dir_) {
         // The page framing stays intact; only the page's checksum shows the damage.
         std::ifstream in(Fixtures + "tone_2s.ogg", std::ios::binary);
         std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
         return writeText(dir_, "damaged.ogg", bytes);
     }},
    {"truncated wav",
     [](const test::TempDir& dir_) {
         const auto file = dir_ / "cut.wav";
         test::WriteToneWav(file, {.seconds = 1.0});
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
         return file.string();
     }},
};

class AudioClipBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(AudioClipBadFile, GivesNullWithOneErrorLine) {
    test::TempDir dir;
    const std::string file = GetParam().make(dir);
    testing::internal::CaptureStderr();
    auto clip = AudioClip::Load(file, "Bad");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(clip, nullptr);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(file), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Files, AudioClipBadFile, testing::ValuesIn(BadFiles), [](const auto& info_) {
    std::string name = info_.param.label;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

}  // namespace
}  // namespace mirabelto
