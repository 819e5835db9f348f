// The game's single way into its content. Every path is the caller's path with a fixed prefix put
// in front (plain concatenation, no separator added):
//   LoadResource<T>   none               LoadPrefab         "Prefab/"
//   LoadAsset<T>      "ScriptableObject/" LoadImg            "Sprite/Img/"
//   LoadAudioClip     "Audio/"            LoadAnimationClip  "Animator/"
//   CreatePrefab      "Prefab/"           CreateRuntimeAnimator "Animator/"
// A missing (or unreadable) asset is logged as "[<full path>]が見つかりませんでした。" and gives
// nothing; callers carry on without it. Every failed request is logged, so the log shows how often a
// caller asked. Assets are shared through the engine's store; the Create operations hand out fresh
// copies.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AnimatorController.h"
#include "engine/assets/Sprite.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/scene/TemplateAsset.h"
#include "game/app/MonoSingleton.h"

namespace mirabelto::game {

class AppResourceManager final : public MonoSingleton<AppResourceManager> {
    MIRABELTO_COMPONENT(AppResourceManager)

  public:
    template <class T>
    static std::shared_ptr<T> LoadResource(const std::string& path_) {
        std::shared_ptr<T> asset;
        if (Engine::Exists()) asset = Engine::Get().assets().Load<T>(path_);
        if (!asset) reportMissing(path_);
        return asset;
    }
    template <class T>
    static std::shared_ptr<T> LoadAsset(const std::string& path_) {
        return LoadResource<T>("ScriptableObject/" + path_);
    }
    static std::shared_ptr<TemplateAsset> LoadPrefab(const std::string& path_);
    static std::shared_ptr<Sprite> LoadImg(const std::string& path_);
    static std::shared_ptr<AudioClip> LoadAudioClip(const std::string& path_);
    static std::shared_ptr<AnimationClip> LoadAnimationClip(const std::string& path_);

    // A fresh copy of the asset at `path_` (no prefix) that the caller may change freely. For
    // templates (T = TemplateAsset or GameObject) a new object tree named like the template, as
    // CreatePrefab names its copies.
    template <class T>
    static auto CreateInstance(const std::string& path_) {
        if constexpr (std::is_same_v<T, TemplateAsset> || std::is_same_v<T, GameObject>) {
            return instantiateCopy(LoadResource<TemplateAsset>(path_).get());
        } else {
            auto asset = LoadResource<T>(path_);
            return asset ? std::make_shared<T>(*asset) : std::shared_ptr<T>();
        }
    }

    // A new copy of the template "Prefab/" + path_: at the origin, named like the template with
    // every "(Clone)" removed, then put under parent_ keeping its local values and taking the
    // parent's layer on its whole subtree. Without a parent it stays at the root. nullptr (the
    // parent untouched) when the template is missing.
    static GameObject* CreatePrefab(const std::string& path_, GameObject* parent_ = nullptr);
    static GameObject* CreatePrefab(const TemplateAsset* template_, GameObject* parent_ = nullptr);
    // A fresh controller with the states of "Animator/" + path_.
    static std::shared_ptr<AnimatorController> CreateRuntimeAnimator(const std::string& path_);

  private:
    // The template's new tree with every "(Clone)" removed from its name; nullptr for nullptr.
    static GameObject* instantiateCopy(const TemplateAsset* template_);
    static void reportMissing(const std::string& path_);
};

}  // namespace mirabelto::game
