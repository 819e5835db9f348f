// The how-to-play dialog: instruction pages in a pager, previous and next buttons shown only where
// there is a page to go to, a page counter whose layout text is its format ("{0} / {1}": the page
// and the page count) and a close button. The pager is switched on only while the dialog opens or
// is shown.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Button.h"
#include "game/ui/PageScrollRect.h"
#include "game/ui/UIDialog.h"

namespace mirabelto {
class Text;
}  // namespace mirabelto

namespace mirabelto::game {

class UIDialogHowToMain final : public UIDialog {
    MIRABELTO_COMPONENT(UIDialogHowToMain)
  public:
    // Raised after the dialog has closed through its close button.
    std::function<void()> OnClickCancel;

    PageScrollRect* scroll() const { return m_scroll.Get(); }
    int itemCount() const { return m_itemCount; }
    void Deserialize(FieldReader& fields_) override;

  protected:
    void OnAwake() override;
    void OnIn() override;
    void OnOut() override;

  private:
    void onPage(int nowPage_);

    Ref<Button> m_btnCancel, m_btnNext, m_btnPrev;
    Ref<PageScrollRect> m_scroll;
    Ref<Text> m_page;
    int m_itemCount = 1;
    std::string m_pageFormat;
};

}  // namespace mirabelto::game
