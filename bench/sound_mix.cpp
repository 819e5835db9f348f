// The mix of a whole play, as a player hears it at the default volumes: an autoplayed play (every
// press right, Home to the result board) and the end-of-round rain of a pile of 300, mixed by
// OpenAL Soft's loopback device frame by frame in step with the game (so the recording repeats
// exactly) and measured by tools/sound/measure_play.py: peak and true peak, loudness by scene and
// the margin of every voice over the music. The voice and the music are also rendered alone (the
// same seeded play with the other volume at 0), so the margin is measured on each voice, however
// densely the presses come. The loopback mixes without OpenAL Soft's output limiter: these are the
// figures of the mix itself, before the limiter would have to catch anything.
//
// The timing is the cost of mixing the play (game frames included); the figures are printed after
// the run. MIRABELTO_MIX_DIR=dir keeps the recordings and traces.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "game/scenes/ingameend/AppSceneInGameEnd.h"
#include "game/scenes/ingameend/InGameEndMain.h"
#include "game/services/AppSaveManager.h"
#include "game/services/AppSoundManager.h"
#include "platform/audio/OpenAlAudioDevice.h"

using namespace mirabelto;
using ST = game::AppScene::SceneType;

namespace {

constexpr int Rate = 44100;
constexpr int FramesPerStep = Rate / 60;

struct Recording {
    std::vector<float> stereo;
    std::string trace;
    long overs = 0;  // samples past full scale before they are written
};

// Writes 16-bit stereo PCM; samples past full scale are counted and clamped.
bool writeWav(const std::filesystem::path& path_, Recording& rec_) {
    std::ofstream out(path_, std::ios::binary);
    auto put32 = [&](std::uint32_t v_) { out.write(reinterpret_cast<const char*>(&v_), 4); };
    auto put16 = [&](std::uint16_t v_) { out.write(reinterpret_cast<const char*>(&v_), 2); };
    const std::uint32_t bytes = std::uint32_t(rec_.stereo.size() * 2);
    out.write("RIFF", 4);
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(Rate);
    put32(Rate * 4);
    put16(4);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    for (float s : rec_.stereo) {
        if (std::fabs(s) > 1.0f) ++rec_.overs;
        put16(std::uint16_t(std::int16_t(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767.0f))));
    }
    return bool(out);
}

// Plays `scene_` from Home with the volumes given and records what the loopback device mixes:
// InGame is a whole autoplayed play to the result board, InGameEnd the end-of-round scene with a
// pile of `pile_` until it stands ready to tilt for two seconds.
bool record(ST scene_, int pile_, float seVolume_, float bgmVolume_, Recording& out_) {
    auto device = OpenAlAudioDevice::OpenLoopback(Rate);
    if (!device) return false;
    std::ostringstream trace;
    game::GameOptions options;
    options.autoplay = "right";
    options.headless = true;
    Random::Seed(1);
    {
        bench::BenchGame game(options, nullptr, REFERENCE_SIZE, device.get());
        Trace::OpenStream(&trace);
        game.engine->scenes().LoadScene("Boot");
        std::vector<float> frame(2 * FramesPerStep);
        auto step = [&] {
            game.Frame();
            device->Render(frame.data(), FramesPerStep);
            out_.stereo.insert(out_.stereo.end(), frame.begin(), frame.end());
        };
        for (int i = 0; i < 600 && !bench::BenchGame::At(ST::Home); ++i) step();
        auto* save = game::AppSaveManager::Instance();
        if (!save) return false;
        save->Sound().SetVolumeSE(seVolume_);
        save->Sound().SetVolumeBGM(bgmVolume_);
        if (auto* sound = game::AppSoundManager::Instance()) sound->GetBGM()->SetVolume(1.0f);
        if (scene_ == ST::InGameEnd) {
            std::vector<game::InGameCharacterParam> params;
            for (int i = 0; i < pile_; ++i) params.emplace_back(1 + i % 10, i % 2, "Voice_Ojisan");
            auto args = std::make_shared<game::SceneArgs>();
            args->Set(game::SceneArgs::LEVEL, game::AppGame::Level::Easy)
                .Set(game::SceneArgs::SCORE_PARAMS, params);
            game::AppSceneManager::Instance()->Next(ST::InGameEnd, args);
            auto tilting = [] {
                game::AppSceneInGameEnd* end = game::AppSceneInGameEnd::Instance();
                return end && end->Main() && end->Main()->update() == game::InGameEndMain::Step::Tilt;
            };
            for (int i = 0; i < 60 * 30 && !tilting(); ++i) step();
            for (int i = 0; i < 120; ++i) step();
        } else {
            // Home's own autoplay presses start the play; the first result board ends it.
            for (int i = 0; i < 60 * 90 && !bench::BenchGame::At(ST::Result); ++i) step();
            for (int i = 0; i < 30; ++i) step();
        }
        Trace::OpenStream(nullptr);
    }
    out_.trace = trace.str();
    return true;
}

struct Take {
    const char* name;
    float se, bgm;
};

void BM_MixOfAWholePlay(benchmark::State& state_) {
    const ST scene = state_.range(0) ? ST::InGameEnd : ST::InGame;
    const int pile = int(state_.range(0));
    const Take takes[] = {{"mix", 0.5f, 0.5f}, {"music", 0.0f, 0.5f}, {"effects", 0.5f, 0.0f}};
    std::vector<Recording> recordings;
    double seconds = 0;
    for (auto _ : state_) {
        recordings.clear();
        for (const Take& take : takes) {
            Recording rec;
            if (!record(scene, pile, take.se, take.bgm, rec)) {
                state_.SkipWithError("no OpenAL loopback device, or the play did not run");
                return;
            }
            seconds += double(rec.stereo.size()) / 2 / Rate;
            recordings.push_back(std::move(rec));
        }
    }
    state_.counters["play s"] = benchmark::Counter(seconds / 3, benchmark::Counter::kAvgIterations);

    // The figures, once, after the timing.
    std::filesystem::path dir;
    const char* keep = std::getenv("MIRABELTO_MIX_DIR");
    if (keep && *keep) {
        dir = keep;
        std::filesystem::create_directories(dir);
    } else {
        dir = std::filesystem::temp_directory_path() / "mirabelto-mix-XXXXXX";
        std::string pattern = dir.string();
        if (!::mkdtemp(pattern.data())) return;
        dir = pattern;
    }
    const std::string tag = pile ? "pile" + std::to_string(pile) : "play";
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        if (!writeWav(dir / (tag + "-" + takes[i].name + ".wav"), recordings[i])) return;
    }
    std::ofstream(dir / (tag + ".jsonl")) << recordings[0].trace;
    state_.counters["overs"] = double(recordings[0].overs);
    std::printf("\n--- %s: %ld samples past full scale before writing\n", tag.c_str(), recordings[0].overs);
    std::fflush(stdout);
    const std::string command = "python3 '" + std::string(MIRABELTO_MEASURE_SCRIPT) + "' '" +
                                (dir / (tag + "-mix.wav")).string() + "' '" +
                                (dir / (tag + ".jsonl")).string() + "' '" + build::GeneratedContentDir +
                                "' --offset 0 --music-stem '" + (dir / (tag + "-music.wav")).string() +
                                "' --effects-stem '" + (dir / (tag + "-effects.wav")).string() + "'";
    if (std::system(command.c_str()) != 0) state_.SkipWithError("measure_play.py failed");
    if (!(keep && *keep)) std::filesystem::remove_all(dir);
}
// 0: a whole autoplayed play; 300: the end-of-round scene with a pile of 300.
BENCHMARK(BM_MixOfAWholePlay)->Arg(0)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
