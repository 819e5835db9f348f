/*
 * Lists the characters of the Easy and Normal tables and opens a card over the list for the one
 * that is tapped. OnAwake reads the tables and wires the buttons, the first In builds the list,
 * and the list then calls fillItem to dress an item for an index. A tap looks up the item's
 * current index in m_shown and passes it to Show. Show fills the card and keeps its index in
 * m_card, from which the caption is written again when the language changes.
 */
#include "game/scenes/home/HomeGallery.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/FieldReader.h"
#include "engine/text/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/app/SceneObjectExtensions.h"
#include "game/scenes/ingame/InGameCharacters.h"
#include "game/scenes/ingame/InGame_Chara.h"
#include "game/services/AppResourceManager.h"
#include "game/services/AppSoundManager.h"
#include "game/ui/UIDialogRetryMain.h"
#include "game/ui/UIScrollView.h"

namespace mirabelto::game {
namespace {
void clickPlay() {
    if (AppSoundManager* sound = AppSoundManager::Instance()) sound->ClickPlay();
}
// Null when no object of that name is found or it lacks the component, so callers test the result
// and skip that part.
template <class T>
T* childComponent(GameObject* root_, const char* name_) {
    GameObject* o = SceneObjectExtensions::GetChildObject(root_, name_, true);
    return o ? o->GetComponent<T>() : nullptr;
}
// The id picks the picture: character 12 shows Character/normal_12.
std::string pictureOf(const InGameCharacterParam& chara_) {
    return "Character/normal_" + std::to_string(chara_.CharaId());
}
// Men in the blue of the Oji button, women in the rose of the Oba button.
Color sexColor(int sex_) {
    return sex_ == 1 ? Color{0.15f, 0.39f, 0.66f, 1} : Color{0.88f, 0.27f, 0.42f, 1};
}
}  // namespace

std::vector<InGameCharacterParam> HomeGallery::TableCharacters() {
    std::vector<InGameCharacterParam> out;
    std::set<int> seen;
    for (AppGame::Level level : {AppGame::Level::Easy, AppGame::Level::Normal}) {
        auto table = AppResourceManager::LoadAsset<InGame_Chara>(InGameCharacters::TableName(level));
        // A table that does not load is passed over, so the result may be short or empty.
        if (!table) continue;
        // The insert fails for an id already taken, so a character in both tables appears once,
        // with the sex and voice of its first row: 3, 7 in Easy and 7, 9 in Normal give 3, 7, 9.
        for (const InGame_Chara::Param& p : table->param)
            if (seen.insert(p.charaid).second) out.emplace_back(p.charaid, p.sex, p.voice);
    }
    return out;
}

void HomeGallery::Deserialize(FieldReader& fields_) {
    UIDialog::Deserialize(fields_);
    fields_.Reference("m_btnCancel", m_btnCancel);
    fields_.Reference("m_list", m_list);
    fields_.Reference("m_btnUp", m_btnUp);
    fields_.Reference("m_btnDown", m_btnDown);
}

void HomeGallery::OnAwake() {
    m_charas = TableCharacters();
    // The listeners hold this reference instead of the bare pointer, since it tests false once the
    // gallery is gone and a late tap then only clicks.
    Ref<HomeGallery> self(this);
    if (required(m_btnCancel, "m_btnCancel"))
        m_btnCancel->AddListener([self] {
            clickPlay();
            if (self) self->Out();
        });
    required(m_list, "m_list");
    // The tuples carry the addresses of the fields, so the loop works on the members themselves;
    // -1 steps one row up, 1 one row down.
    for (auto [button, field, rows] :
         {std::tuple{&m_btnUp, "m_btnUp", -1}, std::tuple{&m_btnDown, "m_btnDown", 1}})
        if (required(*button, field))
            // A copy, not the binding itself: not every compiler lets a lambda capture a binding.
            (*button)->AddListener([self, step = rows] {
                clickPlay();
                if (self) self->ScrollRows(step);
            });
}

void HomeGallery::In(std::function<void()> result_) {
    UIDialog::In(std::move(result_));
    UIScrollView* list = m_list.Get();
    // Only the first opening builds the list, later ones reuse it. Without a list the dialog still
    // opens, just empty of items.
    if (m_listUp || !list) return;
    m_listUp = true;
    Ref<HomeGallery> self(this);
    // The count is taken as it stands now, so OnAwake or Fill must have set the characters before;
    // later changes go through Fill.
    list->SetUp(ITEM, int(m_charas.size()), [self](int index_, GameObject* item_) {
        if (self) self->fillItem(index_, item_);
    });
}

void HomeGallery::Fill(std::vector<InGameCharacterParam> charas_) {
    m_charas = std::move(charas_);
    // Before the first In there is no list to refill: the characters wait in m_charas and In
    // builds the list from them.
    if (UIScrollView* list = m_list.Get(); list && m_listUp) list->OnFill(int(m_charas.size()), true);
}

void HomeGallery::fillItem(int index_, GameObject* item_) {
    if (!item_) return;
    // Items are reused for other indices as the list scrolls: the tap reads what the item shows now.
    const bool fresh = m_shown.find(item_) == m_shown.end();
    m_shown[item_] = index_;
    // One listener per item, added the first time it is seen. Adding one on each reuse would call
    // Show several times for a single tap.
    if (fresh)
        if (Button* b = item_->GetComponent<Button>()) {
            Ref<HomeGallery> self(this);
            Ref<GameObject> item(item_);
            b->AddListener([self, item] {
                if (!self || !item) return;
                clickPlay();
                self->Show(self->m_shown[item.Get()]);
            });
        }
    // The index is recorded before this check, so an item given one outside the list keeps its old
    // looks and Show ignores its tap.
    if (index_ < 0 || index_ >= int(m_charas.size())) return;
    const InGameCharacterParam& chara = m_charas[std::size_t(index_)];
    if (Image* img = childComponent<Image>(item_, "Picture"))
        img->SetSprite(AppResourceManager::LoadImg(pictureOf(chara)));
    if (Text* sex = childComponent<Text>(item_, "Sex")) {
        sex->SetKey(SexKey(chara.Sex()));
        sex->SetColor(sexColor(chara.Sex()));
    }
}

void HomeGallery::ScrollRows(int rows_) {
    UIScrollView* list = m_list.Get();
    ScrollRect* scroll = list ? list->gameObject().GetComponent<ScrollRect>() : nullptr;
    GameObject* content = scroll ? scroll->content() : nullptr;
    RectTransform* rt = content ? content->rectTransform() : nullptr;
    const RectTransform* view = scroll ? scroll->viewport().rectTransform() : nullptr;
    // The row height is a divisor below, so zero or less ends the step here, as does a missing
    // part.
    if (!rt || !view || list->ItemScale() <= 0) return;
    // Otherwise the glide left over from a swipe could carry the list off the row it is put on.
    scroll->StopMovement();
    // The furthest the content can scroll, and 0 when it all fits in the view, which also keeps
    // the bounds of the clamp in order.
    const float end = std::max(0.0f, rt->Size().y - view->Size().y);
    // From the row boundary nearest to where the list stands, so that steps land on whole rows.
    const float row = std::round(rt->anchoredPosition().y / list->ItemScale()) + float(rows_);
    // With rows 200 high and the list at 430, one step down gives round(2.15) + 1 = 3, so 600; if
    // end is 500 it stops there, short of a whole row.
    rt->SetAnchoredPosition({rt->anchoredPosition().x, std::clamp(row * list->ItemScale(), 0.0f, end)});
}

// Call it once for each dialog, as every call adds another listener to the close button.
void HomeGallery::SetConfirm(UIDialogGalleryConfirmMain* confirm_) {
    m_confirm = confirm_;
    if (!confirm_) return;
    Ref<UIDialogGalleryConfirmMain> confirm(confirm_);
    if (Button* close = childComponent<Button>(&confirm_->gameObject(), "BtnClose"))
        close->AddListener([confirm] {
            clickPlay();
            if (confirm) confirm->Out();
        });
}

void HomeGallery::Show(int index_) {
    UIDialogGalleryConfirmMain* confirm = m_confirm.Get();
    if (!confirm || index_ < 0 || index_ >= int(m_charas.size())) return;
    const InGameCharacterParam& chara = m_charas[std::size_t(index_)];
    GameObject* root = &confirm->gameObject();
    if (Image* img = childComponent<Image>(root, "Picture"))
        img->SetSprite(AppResourceManager::LoadImg(pictureOf(chara)));
    // Set before showCaption, which takes the character from it.
    m_card = index_;
    showCaption();
    if (Text* name = childComponent<Text>(root, "Name")) name->SetColor(sexColor(chara.Sex()));
    // Opened last, so that the card appears with its picture and caption already in place.
    confirm->In();
}

void HomeGallery::showCaption() {
    UIDialogGalleryConfirmMain* confirm = m_confirm.Get();
    const Localization* l = Localization::Current();
    // Show has checked its index, but a language change comes here without it, perhaps after Fill
    // has shortened the list.
    if (!confirm || !l || m_card < 0 || m_card >= int(m_charas.size())) return;
    const InGameCharacterParam& chara = m_charas[std::size_t(m_card)];
    if (Text* name = childComponent<Text>(&confirm->gameObject(), "Name"))
        name->SetText(l->Format(CAPTION, {std::to_string(chara.CharaId()), l->Get(SexKey(chara.Sex()))}));
}

// The caption is finished text in the language of the moment, so it has to be built again; the
// labels in the list carry a key instead.
void HomeGallery::OnLanguageChanged() {
    showCaption();
}

}  // namespace mirabelto::game
