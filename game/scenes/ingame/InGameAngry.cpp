#include "game/scenes/ingame/InGameAngry.h"

#include "engine/assets/SpriteAtlas.h"
#include "engine/core/GameObject.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Image.h"
#include "game/app/App.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/services/AppResourceManager.h"
#include "game/services/AppSound.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {
namespace {
void playSE(const char* name_) {
    if (AppSoundManager* sound = AppSoundManager::Instance())
        if (auto se = sound->GetSE(name_)) se->Play(1.0f);
}

void collisionAll(bool enable_) {
    if (AppSceneCommon* common = AppSceneCommon::Instance()) common->CollisionAll(enable_);
}

std::string format(const std::string& pattern_, const char* value_) {
    std::string out = pattern_;
    if (auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, value_);
    return out;
}
}  // namespace

void InGameAngry::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_renderer", m_renderer);
}

void InGameAngry::Setup() {
    m_atlas = AppResourceManager::LoadResource<SpriteAtlas>(ATLAS);
    showFace(false);
}

void InGameAngry::Ojisan() {
    playSE(AppSoundSE::INGAME_BAD_OJISAN);
    angry("ojisanAngry_{0}");
}

void InGameAngry::Obasan() {
    playSE(AppSoundSE::INGAME_BAD_OBASAN);
    angry("obasanAngry_{0}");
}

void InGameAngry::angry(const std::string& imgName_) {
    collisionAll(false);
    showFace(true);
    m_imgIdx = 0;
    m_cnt = 0;
    m_limitTime = LIMIT_TIME;
    m_imgNames[0] = format(imgName_, "1a");
    m_imgNames[1] = format(imgName_, "1b");
    // The first frame's pose at once, so the face never shows up blank for a frame.
    showPose(m_imgNames[0]);
}

void InGameAngry::DoUpdate(float deltaTime_) {
    if (m_limitTime <= 0) return;
    showPose(m_imgNames[m_imgIdx]);
    if (m_cnt == FRAMES_PER_PICTURE - 1) {
        m_imgIdx = 1 - m_imgIdx;
        m_cnt = 0;
    } else {
        ++m_cnt;
    }
    m_limitTime -= deltaTime_;
    // Counting 2.0 down in single precision leaves a residue of a few millionths after exactly 2 s
    // of frames (120 of 1/60 s leave +0.0000012), which would hold the lock one frame too long.
    if (m_limitTime <= TIME_TOLERANCE) end();
}

void InGameAngry::end() {
    m_limitTime = 0;
    collisionAll(true);
    showFace(false);
}

void InGameAngry::showPose(const std::string& name_) {
    Image* face = m_renderer.Get();
    if (!face) return;
    std::shared_ptr<Sprite> pose = m_atlas ? m_atlas->GetSprite(name_) : nullptr;
    if (!pose && m_missing.insert(name_).second)
        App::Log("[" + std::string(ATLAS) + "#" + name_ + "]が見つかりませんでした。", "ff0000");
    // An image without a sprite would fill its rectangle with colour: leave the face blank instead.
    face->SetEnabled(pose != nullptr);
    face->SetSprite(std::move(pose));
}

void InGameAngry::showFace(bool show_) {
    if (Image* face = m_renderer.Get()) face->gameObject().SetActive(show_);
}

}  // namespace mirabelto::game
