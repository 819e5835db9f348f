// Base of the scene controllers. The scene manager calls, over a scene's life: onFrom, onLoad,
// onStart; later onUnLoad, after which it destroys the controller's object. The scene is hidden
// (its BG canvas inactive) from onFrom until onLoad has finished, and again from onUnLoad on.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "game/app/SceneArgs.h"

namespace mirabelto {
class GameObject;
}

namespace mirabelto::game {

class IAppScene {
  public:
    virtual ~IAppScene() = default;
    virtual void onFrom(const SceneArgsPtr& args_) = 0;
    virtual void onStart() = 0;
    virtual Routine onLoad(std::function<void()> onLoaded_) = 0;
    virtual Routine onUnLoad() = 0;
};

class AppScene : public Behaviour, public IAppScene {
  public:
    enum class SceneType : int {
        None = 0,
        Boot = 1,
        Common = 2,
        TitleLogo = 3,
        Home = 4,
        InGamePrev = 5,
        InGame = 6,
        InGameEnd = 7,
        Result = 8,
        Info = 9,
    };
    enum class Layer : int { BG = 0, Main = 1, UI = 2, System = 3 };
    static constexpr Layer Layers[] = {Layer::BG, Layer::Main, Layer::UI, Layer::System};

    SceneType Type() const { return m_type; }
    void SetType(SceneType type_) { m_type = type_; }

    void onFrom(const SceneArgsPtr& args_) override;
    void onStart() override;
    Routine onLoad(std::function<void()> result_) override;
    Routine onUnLoad() override;
    virtual std::string Tag() const = 0;

    // Lookups inside the loaded engine scene of a type (None: this controller's own type).
    GameObject* GetCanvas(Layer type_, SceneType sceneType_ = SceneType::None) const;
    // Switches touch hit-testing of one layer canvas of the own scene on or off.
    void Collision(Layer type_, bool enable_) const;
    static std::string getCanvasName(Layer type_);
    void canvasActive(bool active_) const;
    GameObject* getObject(const std::string& objName_, SceneType sceneType_ = SceneType::None) const;
    GameObject* getObject(const std::string& objName_, const std::string& parentName_,
                          SceneType sceneType_ = SceneType::None) const;
    GameObject* getRootObj(const std::string& objName_, SceneType sceneType_ = SceneType::None) const;

  protected:
    // A copy of the template "Prefab/" + path_ under this scene's canvas of that layer (nullptr
    // when the template is missing: the resource service logs it).
    GameObject* CreateScreen(const std::string& path_, Layer layer_) const;

    virtual void OnFrom(const SceneArgsPtr& args_) { (void)args_; }
    virtual Routine OnUnLoad();
    virtual Routine OnLoad() = 0;
    virtual void OnStart() = 0;

  private:
    SceneType m_type = SceneType::None;
};

class SceneTypeExtensions {
  public:
    // The engine scene name of a type: the member's name. Only 0 to 9 are defined.
    static std::string ToName(AppScene::SceneType value_);
};

const char* LayerName(AppScene::Layer layer_);

}  // namespace mirabelto::game
