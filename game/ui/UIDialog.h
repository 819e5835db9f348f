// Base of every dialog: a panel hidden from its creation until In, which shows it and plays "In";
// Out plays "Out" and hides it. All input is off while either animation plays. The two completions
// differ: after "In" the caller's callback runs while input is still off; after "Out" the panel is
// hidden and input is back on before the caller's callback runs. An In or Out that a later one cuts
// short still runs its caller's callback but leaves the panel and the input switch to the later one.
// A panel hidden in its layout, or under a hidden parent, is shown by In all the same.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto {
class Animator;
}

namespace mirabelto::game {

class UIDialog : public Behaviour {
    MIRABELTO_COMPONENT(UIDialog)
  public:
    virtual void In(std::function<void()> result_ = nullptr);
    virtual void Out(std::function<void()> result_ = nullptr);
    void Deserialize(FieldReader& fields_) override;

  protected:
    virtual void OnAwakePrev() {}
    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual void OnIn() {}
    virtual void OnOut() {}

    void Awake() override;
    void Start() override;

    // Whether a layout reference is set; when it is not, logs the dialog and the field so that the
    // dialog can go on without that part.
    template <class T>
    bool required(const Ref<T>& ref_, const char* field_) const {
        if (ref_) return true;
        reportMissing(field_);
        return false;
    }
    void reportMissing(const char* field_) const;

    Ref<Animator> m_anim;
    std::string clipIn = "In";
    std::string clipOut = "Out";

  private:
    bool m_opening = false;  // In is activating a panel that its layout left hidden
    int m_transition = 0;    // counts In and Out calls: only the latest one's completion counts
};

// The base of dialogs shown next to advertising; it behaves exactly like UIDialog.
class UIDialogAds : public UIDialog {
    MIRABELTO_COMPONENT(UIDialogAds)
  public:
    void In(std::function<void()> result_ = nullptr) override;
    void Out(std::function<void()> result_ = nullptr) override;

  protected:
    void OnAwakePrev() override {}
};

}  // namespace mirabelto::game
