/*
 * Loads assets by prefixed path and builds object trees from templates. Each loader here goes
 * through LoadResource, which logs a miss, so these methods only pass the null on. Both
 * CreatePrefab overloads meet in instantiateCopy, which makes the tree and tidies its name before
 * it is put under a parent.
 */
#include "game/services/AppResourceManager.h"

#include "engine/audio/AudioClipAsset.h"
#include "game/app/App.h"
#include "game/app/SceneObjectExtensions.h"

namespace mirabelto::game {
namespace {

std::string withoutClone(std::string name_) {
    static const std::string Clone = "(Clone)";
    // The search resumes where the text was cut, so a marker that slides into that place is found
    // too: "Enemy(Clone)(Clone)" gives "Enemy".
    for (std::size_t at = name_.find(Clone); at != std::string::npos; at = name_.find(Clone, at))
        name_.erase(at, Clone.size());
    return name_;
}

}  // namespace

void AppResourceManager::reportMissing(const std::string& path_) {
    App::Log("[" + path_ + "]が見つかりませんでした。", "000000");
}

std::shared_ptr<TemplateAsset> AppResourceManager::LoadPrefab(const std::string& path_) {
    return LoadResource<TemplateAsset>("Prefab/" + path_);
}

std::shared_ptr<Sprite> AppResourceManager::LoadImg(const std::string& path_) {
    return LoadResource<Sprite>("Sprite/Img/" + path_);
}

std::shared_ptr<AudioClip> AppResourceManager::LoadAudioClip(const std::string& path_) {
    auto asset = LoadResource<AudioClipAsset>("Audio/" + path_);
    return asset ? asset->clip() : nullptr;
}

std::shared_ptr<AnimationClip> AppResourceManager::LoadAnimationClip(const std::string& path_) {
    return LoadResource<AnimationClip>("Animator/" + path_);
}

GameObject* AppResourceManager::CreatePrefab(const std::string& path_, GameObject* parent_) {
    auto t = LoadPrefab(path_);
    // The template stays cached by the store, so later copies share it.
    return t ? CreatePrefab(t.get(), parent_) : nullptr;
}

GameObject* AppResourceManager::instantiateCopy(const TemplateAsset* template_) {
    // A null template is what a failed load hands in; it yields null without a further log line.
    GameObject* copy = template_ ? template_->Instantiate() : nullptr;
    if (copy) copy->SetName(withoutClone(copy->name()));
    return copy;
}

GameObject* AppResourceManager::CreatePrefab(const TemplateAsset* template_, GameObject* parent_) {
    GameObject* copy = instantiateCopy(template_);
    if (!copy) return nullptr;
    if (parent_) SceneObjectExtensions::SetParent(copy, parent_);
    return copy;
}

std::shared_ptr<AnimatorController> AppResourceManager::CreateRuntimeAnimator(const std::string& path_) {
    auto controller = LoadResource<AnimatorController>("Animator/" + path_);
    // The copy keeps a caller's changes away from the controller that the store shares.
    return controller ? controller->Copy() : nullptr;
}

}  // namespace mirabelto::game
