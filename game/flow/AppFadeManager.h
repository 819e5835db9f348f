// Full-screen transitions: a fade object on the Common scene's System canvas covers the screen
// ("Out") when a scene is left and uncovers it ("In") when the next is entered. At most one fade
// object exists at a time; a Call of the same kind reuses it, another kind replaces it.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto {
class Animator;
class GameObject;
}  // namespace mirabelto

namespace mirabelto::game {

class IAppFade {
  public:
    virtual ~IAppFade() = default;
    virtual void In(std::function<void()> finish_) = 0;
    virtual void Out(std::function<void()> finish_) = 0;
};

class AppFadeManager : public Behaviour {
    MIRABELTO_COMPONENT(AppFadeManager)
  public:
    enum class FadeType : int { None = 0, On = 1, Default = 2, Chara = 3, Ring = 4 };

    AppFadeManager();
    // Makes the fade of that kind the current one; returns this manager so that calls chain.
    AppFadeManager& Call(FadeType type_);
    void Out(std::function<void()> finish_);
    void In(std::function<void()> finish_);
    void Disable();

    GameObject* FadeObject() const { return m_fadeObj.Get(); }

  private:
    IAppFade* currentFade() const;

    std::map<FadeType, std::string> m_templateNames;
    Ref<GameObject> m_fadeObj;
    Ref<Component> m_fade;  // the view component, an IAppFade
};

// The four fade views behave the same; only their templates differ. m_anim is set in the template.
class AppFadeView : public Behaviour, public IAppFade {
  public:
    void In(std::function<void()> finish_) override;
    void Out(std::function<void()> finish_) override;
    void Deserialize(FieldReader& fields_) override;

  protected:
    Ref<Animator> m_anim;
};

class AppFadeOn final : public AppFadeView {
    MIRABELTO_COMPONENT(AppFadeOn)
};
class AppFadeDefault final : public AppFadeView {
    MIRABELTO_COMPONENT(AppFadeDefault)
};
class AppFadeChara final : public AppFadeView {
    MIRABELTO_COMPONENT(AppFadeChara)
};
class AppFadeRing final : public AppFadeView {
    MIRABELTO_COMPONENT(AppFadeRing)
};

}  // namespace mirabelto::game
