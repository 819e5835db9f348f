/*
 * Connects the dialog's buttons, pager and counter. A click on an arrow only asks the pager to
 * move; the pager reports the page through the callback given to SetUp, and onPage alone then
 * rewrites the counter and decides which arrows show. OnAwake does the wiring, while OnIn and
 * OnOut switch the pager.
 */
#include "game/ui/UIDialogHowToMain.h"

#include "engine/core/GameObject.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Text.h"
#include "game/services/AppSoundManager.h"
#include "game/ui/UITextFormat.h"

namespace mirabelto::game {
namespace {
void clickPlay() {
    if (AppSoundManager* sound = AppSoundManager::Instance()) sound->ClickPlay();
}
void show(const Ref<Button>& button_, bool visible_) {
    if (Button* b = button_.Get()) b->gameObject().SetActive(visible_);
}
}  // namespace

void UIDialogHowToMain::Deserialize(FieldReader& fields_) {
    UIDialog::Deserialize(fields_);
    fields_.Reference("m_btnCancel", m_btnCancel);
    fields_.Reference("m_btnNext", m_btnNext);
    fields_.Reference("m_btnPrev", m_btnPrev);
    fields_.Reference("m_scroll", m_scroll);
    fields_.Reference("m_page", m_page);
    fields_.Read("m_itemCount", m_itemCount);
}

void UIDialogHowToMain::OnAwake() {
    Ref<UIDialogHowToMain> self(this);
    if (required(m_btnCancel, "m_btnCancel"))
        m_btnCancel->AddListener([self] {
            clickPlay();
            if (!self) return;
            // The callback goes through Out, so it runs once the dialog has closed; self is tested
            // again because time passes between the click and that moment.
            self->Out([self] {
                if (self && self->OnClickCancel) self->OnClickCancel();
            });
        });
    if (required(m_btnNext, "m_btnNext")) {
        show(m_btnNext, m_itemCount > 1);
        m_btnNext->AddListener([self] {
            clickPlay();
            if (self && self->m_scroll) self->m_scroll->Next();
        });
    }
    if (required(m_btnPrev, "m_btnPrev")) {
        show(m_btnPrev, false);
        m_btnPrev->AddListener([self] {
            clickPlay();
            if (self && self->m_scroll) self->m_scroll->Prev();
        });
    }
    // Taken before onPage can write to the text: a filled "1 / 3" has no placeholders left and
    // could not serve as the format.
    if (required(m_page, "m_page")) m_pageFormat = m_page->text();
    if (required(m_scroll, "m_scroll"))
        m_scroll->SetUp(
            [self](int nowPage_) {
                if (self) self->onPage(nowPage_);
            },
            m_itemCount);
    else
        onPage(1);  // no pager: the counter and the buttons still read page 1
}

void UIDialogHowToMain::onPage(int nowPage_) {
    if (Text* t = m_page.Get())
        t->SetText(
            UITextFormat::Format(m_pageFormat, {std::to_string(nowPage_), std::to_string(m_itemCount)}));
    // With 3 pages, page 1 shows only next, page 2 both and page 3 only previous; with one page
    // neither shows.
    show(m_btnPrev, nowPage_ > 1);
    show(m_btnNext, nowPage_ < m_itemCount);
}

void UIDialogHowToMain::OnIn() {
    if (PageScrollRect* s = m_scroll.Get()) s->Enable();
}

void UIDialogHowToMain::OnOut() {
    if (PageScrollRect* s = m_scroll.Get()) s->Disable();
}

}  // namespace mirabelto::game
