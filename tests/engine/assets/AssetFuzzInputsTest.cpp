// The asset fuzzers' seeds and the crashes they found, through the same loaders: each is a whole
// asset that keeps its promises, or nothing with one error line.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AnimatorController.h"
#include "engine/assets/DataTable.h"
#include "engine/assets/PngSize.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "support/FuzzInputs.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace mirabelto {
namespace {

// Runs `check_` on a copy of every input of `harness_` at `relative_` in a fresh folder.
void forEachInput(const std::string& harness_, const std::string& relative_,
                  const std::function<void(const test::TempDir&, const std::string& file_)>& check_) {
    const auto inputs = test::FuzzInputs(harness_);
    // Without this an empty or misplaced input folder would let every test pass with nothing
    // checked.
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        // Made anew in each round, so check_ must not keep the reference or the path after it
        // returns.
        test::TempDir dir;
        check_(dir, dir.Write(relative_, test::ReadBytes(input)).string());
    }
}

TEST(AssetFuzzInputs, ClipsHoldFiniteKeysInOrderOrAreRefused) {
    forEachInput("anim_clip", "Animator/Fuzz.json", [](const test::TempDir&, const std::string& file_) {
        // Must exist before the load to catch the errors logged during it.
        test::LogLines log;
        const auto clip = AnimationClip::LoadFile(file_, "Fuzz");
        if (!clip) {
            EXPECT_EQ(log.Errors().size(), 1u);
            return;
        }
        EXPECT_TRUE(std::isfinite(clip->length()) && clip->length() >= 0);
        for (const AnimationCurve& curve : clip->curves()) {
            // A failed ASSERT leaves only this lambda, so the remaining inputs still run. Sampling
            // below needs at least one key.
            ASSERT_FALSE(curve.keys.empty());
            for (std::size_t i = 0; i < curve.keys.size(); ++i) {
                EXPECT_TRUE(std::isfinite(curve.keys[i].time) && std::isfinite(curve.keys[i].value));
                if (i > 0) {
                    // Equal times are allowed, since two keys at one time make a step.
                    EXPECT_LE(curve.keys[i - 1].time, curve.keys[i].time);
                }
            }
            // Covers times before, inside and after the clip. Finite keys alone do not promise a
            // finite sample: interpolating between two keys at the same time could divide by zero.
            for (const float t : {-1.0f, 0.0f, clip->length() / 2, clip->length(), clip->length() + 1})
                EXPECT_TRUE(std::isfinite(curve.Sample(t)));
        }
        for (const AnimationEvent& e : clip->events()) EXPECT_TRUE(std::isfinite(e.time));
    });
}

TEST(AssetFuzzInputs, ControllersLoadTheirClipsThroughTheStore) {
    forEachInput("animator", "Animator/Fuzz.json", [](const test::TempDir& dir_, const std::string&) {
        Engine engine;
        // The input's folder supplies the controller under test, and the fixture root supplies
        // clips that it may name.
        engine.assets().SetRoots({dir_.str(), MIRABELTO_TEST_FIXTURES "/assets"});
        const auto controller = engine.assets().Load<AnimatorController>("Animator/Fuzz");
        // A refused controller is accepted here without looking at the log.
        if (!controller) return;
        for (const AnimatorState& state : controller->states())
            EXPECT_NE(controller->FindState(state.name), nullptr) << state.name;
        // A copy must list the same clips as the controller it was made from.
        EXPECT_EQ(controller->Copy()->Clips(), controller->Clips());
    });
}

TEST(AssetFuzzInputs, AtlasSpritesLieInsideTheirImageWithAFinitePivot) {
    forEachInput("atlas", "SpriteAtlas/Fuzz.json", [](const test::TempDir& dir_, const std::string& file_) {
        // Puts the image beside the atlas, so that an input naming it can be loaded. copy_file
        // creates no folders; the SpriteAtlas folder is there because the input was already
        // written into it.
        std::filesystem::copy_file(MIRABELTO_TEST_FIXTURES "/assets/SpriteAtlas/InGame.png",
                                   dir_ / "SpriteAtlas/InGame.png");
        test::LogLines log;
        const auto atlas = SpriteAtlas::LoadFile(file_, "SpriteAtlas/Fuzz");
        if (!atlas) {
            EXPECT_EQ(log.Errors().size(), 1u);
            return;
        }
        const IntSize image = atlas->imageSize();
        for (const std::string& name : atlas->SpriteNames()) {
            const auto sprite = atlas->GetSprite(name);
            const Rect r = sprite->rect();
            EXPECT_TRUE(std::isfinite(sprite->pivot().x) && std::isfinite(sprite->pivot().y)) << name;
            // These comparisons also reject NaN, as any comparison with NaN is false.
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0) << name;
            // A sprite may touch the far edges but not cross them: in an image 64 wide, x 48 with
            // width 16 fits, and x 49 does not.
            EXPECT_TRUE(r.x + r.w <= float(image.w) && r.y + r.h <= float(image.h)) << name;
        }
    });
}

TEST(AssetFuzzInputs, TablesAreJsonOrNothing) {
    forEachInput("data_table", "ScriptableObject/Level_1.json",
                 [](const test::TempDir&, const std::string& file_) {
                     test::LogLines log;
                     const auto table = DataTable::LoadFile(file_, "ScriptableObject/Level_1");
                     // Ties the two outcomes together: a table comes with a silent log, and no
                     // table comes with exactly one error.
                     EXPECT_EQ(log.Errors().size(), table ? 0u : 1u);
                 });
}

TEST(AssetFuzzInputs, PngHeadersGiveASizeWithinATextureOrAReason) {
    forEachInput("png", "image.png", [](const test::TempDir&, const std::string& file_) {
        std::string why;
        const auto size = ReadPngSize(file_, &why);
        if (!size) {
            // This loader hands its reason back through the string instead, so a refusal must
            // leave text there.
            EXPECT_FALSE(why.empty());
            return;
        }
        EXPECT_TRUE(size->w > 0 && size->h > 0);
        // The limit holds for each side separately, not for the area.
        EXPECT_TRUE(size->w <= MaxTextureSide && size->h <= MaxTextureSide);
    });
}

}  // namespace
}  // namespace mirabelto
