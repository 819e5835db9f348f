/*
 * Checks how AudioClip turns Ogg and WAV files into samples, either decoded whole at load or
 * streamed through a reader, and how AudioClipAsset chooses between the two by length. Test tones
 * are written as WAV into a temporary folder, while the Ogg comes from the fixtures. The streaming
 * tests take a whole decode as the reference and compare it with what the reader and CopyInt16
 * give. The last part runs a table of damaged files through both ways of loading and expects null
 * and a single error line each time.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioClipAsset.h"
#include "engine/audio/AudioClipReader.h"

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
    // Two seconds at 22050 frames per second give 44100 frames; with one channel the sample count
    // below is the same.
    EXPECT_EQ(clip->FrameCount(), 44100u);
    EXPECT_NEAR(clip->Length(), 2.0, 1e-9);
    ASSERT_EQ(clip->Int16Samples().size(), 44100u);
    // The tone is at half scale: the decoded peak shows the samples are real, not zeros.
    int peak = 0;
    // Widening to int before taking the absolute value matters for -32768, whose positive
    // counterpart does not fit 16 bits.
    for (std::int16_t s : clip->Int16Samples()) peak = std::max(peak, std::abs(int(s)));
    // Half of 32768 is 16384; the margin allows for Ogg being a lossy format.
    EXPECT_NEAR(peak, 16384, 1200);
}

TEST(AudioClip, DecodesWavInEitherSampleFormat) {
    test::TempDir dir;
    // Half a second at 48000 gives the 24000 frames expected below, or 48000 samples over the two
    // channels.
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
    // Arguments are start frame, frame count and target. From frame 23900 just 100 of the 24000
    // are left, so 1000 are asked for but 100 arrive: 200 samples in stereo, exactly what the
    // buffers hold.
    EXPECT_EQ(asInt->CopyInt16(23900, 1000, a.data()), 100u);
    EXPECT_EQ(asFloat->CopyInt16(23900, 1000, b.data()), 100u);
    // Going through float may round differently, so a difference of one step is allowed.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1) << i;
    // Starting right at the end is valid and copies nothing.
    EXPECT_EQ(asInt->CopyInt16(24000, 10, a.data()), 0u);
}

// A long clip is only measured at load; what its reader and CopyInt16 hand out later is what a
// whole decode holds, from any starting frame, for Ogg and WAV alike.
TEST(AudioClip, StreamedClipReadsTheSameFramesAsAWholeDecode) {
    test::TempDir dir;
    ASSERT_TRUE(test::WriteToneWav(dir / "tone.wav", {.seconds = 1.5, .frequency = 550, .channels = 2}));
    for (const std::string& file : {Fixtures + "tone_2s.ogg", (dir / "tone.wav").string()}) {
        auto whole = AudioClip::Load(file, "Whole");
        // The last argument is the length in seconds above which a clip streams; both files, of 2
        // and 1.5 seconds, exceed it.
        auto streamed = AudioClip::Load(file, "Streamed", AudioClip::SampleFormat::Int16, 1.0);
        ASSERT_NE(whole, nullptr) << file;
        ASSERT_NE(streamed, nullptr) << file;
        EXPECT_FALSE(whole->Streamed());
        EXPECT_TRUE(streamed->Streamed());
        EXPECT_TRUE(streamed->Int16Samples().empty()) << "nothing is decoded at load";
        EXPECT_EQ(streamed->FrameCount(), whole->FrameCount());
        EXPECT_EQ(streamed->Channels(), whole->Channels());
        EXPECT_EQ(streamed->SampleRate(), whole->SampleRate());

        const std::size_t channels = std::size_t(whole->Channels()), frames = whole->FrameCount();
        // Counts passed to the clip are in frames, while these buffers are sized in samples, hence
        // the factor `channels` wherever a frame position becomes an index.
        std::vector<std::int16_t> want(frames * channels), got(frames * channels);
        ASSERT_EQ(whole->CopyInt16(0, frames, want.data()), frames);
        // In odd-sized pieces, across a seek back to the middle.
        auto reader = streamed->OpenReader();
        // `at` counts frames, and Read returns 0 at the end, which ends the loop. For the 44100
        // frames of the Ogg that is 56 full pieces (43512 frames) and a last one of 588.
        std::size_t at = 0;
        while (std::size_t n = reader->Read(777, got.data() + at * channels)) at += n;
        EXPECT_EQ(at, frames) << file;
        EXPECT_EQ(got, want) << file;
        // The reader has run to its end by now, so this also shows that it can be used again after
        // a Seek.
        ASSERT_TRUE(reader->Seek(frames / 2));
        std::vector<std::int16_t> tail(100 * channels);
        ASSERT_EQ(reader->Read(100, tail.data()), 100u);
        EXPECT_TRUE(
            std::equal(tail.begin(), tail.end(), want.begin() + std::ptrdiff_t(frames / 2 * channels)));
        // Reading goes on behind the 100 frames just taken; the count alone is checked, and the
        // start of `tail` is overwritten.
        EXPECT_EQ(reader->Read(10, tail.data()), 10u);
        // CopyInt16 takes its own start frame, so the reader's place in the middle has no
        // influence: 50 frames are left and 50 come back.
        EXPECT_EQ(streamed->CopyInt16(frames - 50, 100, tail.data()), 50u);
        EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + std::ptrdiff_t(50 * channels),
                               want.begin() + std::ptrdiff_t((frames - 50) * channels)));
    }
}

// As assets, music is only measured at load (start-up would otherwise decode every track first);
// effects and voices are decoded, ready for the many short plays.
TEST(AudioClipAsset, LongClipsStreamAndShortOnesAreDecoded) {
    test::TempDir dir;
    // One second above the limit, so the test follows StreamAbove if that constant changes.
    ASSERT_TRUE(test::WriteToneWav(dir / "music.wav", {.seconds = AudioClipAsset::StreamAbove + 1}));
    ASSERT_TRUE(test::WriteToneWav(dir / "click.wav", {.seconds = 0.2}));
    auto music = AudioClipAsset::LoadFile((dir / "music.wav").string(), "Audio/BGM/music");
    auto click = AudioClipAsset::LoadFile((dir / "click.wav").string(), "Audio/SE/click");
    ASSERT_TRUE(music && click);
    EXPECT_TRUE(music->clip()->Streamed());
    EXPECT_NEAR(music->clip()->Length(), AudioClipAsset::StreamAbove + 1, 1e-3);
    EXPECT_FALSE(click->clip()->Streamed());
    // Samples equal frames because the tone has one channel; a streamed clip would have no samples
    // here.
    EXPECT_EQ(click->clip()->Int16Samples().size(), click->clip()->FrameCount());
}

// The file of a streamed clip can go away while the game runs: its reader then reads nothing,
// once reported, and never crashes.
TEST(AudioClip, StreamedClipWhoseFileVanishedReadsNothing) {
    test::TempDir dir;
    ASSERT_TRUE(test::WriteToneWav(dir / "gone.wav", {.seconds = 1.0}));
    // One second is above the limit of 0.5, so nothing but the measurements is kept from the file.
    auto clip = AudioClip::Load((dir / "gone.wav").string(), "Gone", AudioClip::SampleFormat::Int16, 0.5);
    ASSERT_NE(clip, nullptr);
    // The file must go after the load and before the reader is opened, or the missing file would
    // not be met by the reader.
    std::filesystem::remove(dir / "gone.wav");
    // Capturing starts before OpenReader, so the one allowed line may come from opening, reading
    // or seeking.
    testing::internal::CaptureStderr();
    auto reader = clip->OpenReader();
    std::vector<std::int16_t> out(64);
    EXPECT_EQ(reader->Read(64, out.data()), 0u);
    EXPECT_FALSE(reader->Seek(0));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The report names the clip by the name given at load.
    EXPECT_NE(err.find("Gone"), std::string::npos) << err;
}

// One damaged input: `make` creates it in the given folder, or points at an existing file, and
// returns its path. A plain function pointer is enough, as the lambdas in the table capture
// nothing.
struct BadFile {
    const char* label;
    std::string (*make)(const test::TempDir&);
};

std::string writeText(const test::TempDir& dir_, const std::string& name_, const std::string& bytes_) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out. Binary mode keeps the bytes as they are.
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
         // The extra parentheses around the first argument keep this from being read as a function
         // declaration.
         std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         // XOR with 0x10 flips a single bit, so the byte is certain to change whatever it was, and
         // the file keeps its length.
         bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
         return writeText(dir_, "damaged.ogg", bytes);
     }},
    {"truncated wav",
     [](const test::TempDir& dir_) {
         const auto file = dir_ / "cut.wav";
         test::WriteToneWav(file, {.seconds = 1.0});
         // Cutting happens after the tone is complete, so the header still announces the full
         // second while half of the bytes are gone.
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
         return file.string();
     }},
};

class AudioClipBadFile : public testing::TestWithParam<BadFile> {};

// A clip that would stream is refused at load just the same: a bad file never waits until it plays.
TEST_P(AudioClipBadFile, GivesNullWithOneErrorLine) {
    test::TempDir dir;
    const std::string file = GetParam().make(dir);
    // NeverStream takes the path that decodes at load, and 0.0 the one that streams a clip of
    // whatever positive length.
    for (double streamAbove : {AudioClip::NeverStream, 0.0}) {
        testing::internal::CaptureStderr();
        auto clip = AudioClip::Load(file, "Bad", AudioClip::SampleFormat::Int16, streamAbove);
        // The capture has to be fetched in each round, since GoogleTest allows one stderr capture
        // at a time.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(clip, nullptr) << "streamAbove " << streamAbove;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(file), std::string::npos) << err;
    }
}

// GoogleTest accepts letters, digits and underscores in these names, so "truncated ogg" becomes
// "truncated_ogg". Labels must stay distinct after the replacement.
INSTANTIATE_TEST_SUITE_P(Files, AudioClipBadFile, testing::ValuesIn(BadFiles), [](const auto& info_) {
    std::string name = info_.param.label;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

}  // namespace
}  // namespace mirabelto
