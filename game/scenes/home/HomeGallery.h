// The character gallery on Home: a dialog (opening with "In", closing with "Out", input off while
// either plays) whose panel holds a recycling list of every character of the level tables, three
// to a row, each with its picture and whether it is a man or a woman. However long the list, the
// list only ever has its fixed pool of items. Tapping an item opens the confirmation dialog given
// by SetConfirm with that character's picture and name; its "BtnClose" closes it again.
//
// "m_btnUp" and "m_btnDown" (bound to the Up and Down keys in the template) scroll by one row,
// never past either end.
//
// Template fields: "m_btnCancel" (the close button), "m_list" (a node with ScrollRect and
// UIScrollView), "m_btnUp", "m_btnDown". Item template "Home/HomeGalleryItem": a Button on its root, children
// "Picture" (Image) and "Sex" (Text). A missing field is logged and that part left out.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/text/Localization.h"
#include "game/app/InGameCharacterParam.h"
#include "game/ui/UIDialog.h"

namespace mirabelto {
class Button;
class GameObject;
}  // namespace mirabelto

namespace mirabelto::game {

class UIDialogGalleryConfirmMain;
class UIScrollView;

class HomeGallery final : public UIDialog, public Localized {
    MIRABELTO_COMPONENT(HomeGallery)
  public:
    static constexpr const char* ITEM = "Home/HomeGalleryItem";
    // Catalogue keys of the words under a picture, and of a card's caption ("No.{0}  {1}").
    static constexpr const char* MAN = "gallery.man";
    static constexpr const char* WOMAN = "gallery.woman";
    static constexpr const char* CAPTION = "gallery.caption";

    // Every character of the tables "Level_1" and "Level_2", each id once, in order of first
    // appearance. Tables that do not load add nobody.
    static std::vector<InGameCharacterParam> TableCharacters();
    // The key of "man" for sex 1, of "woman" for everyone else.
    static const char* SexKey(int sex_) { return sex_ == 1 ? MAN : WOMAN; }

    // Opens the gallery; the list is built on the first opening, when its view has its size.
    void In(std::function<void()> result_ = nullptr) override;
    // Shows these characters instead (the tables' from creation on).
    void Fill(std::vector<InGameCharacterParam> charas_);
    // The dialog a tap opens; its "BtnClose" is wired here to close it.
    void SetConfirm(UIDialogGalleryConfirmMain* confirm_);
    // Opens the confirmation with the character at index_ of the list (nothing past the list).
    void Show(int index_);
    // Scrolls the list by rows_ rows (negative: back towards the top), within the list.
    void ScrollRows(int rows_);

    UIScrollView* list() const { return m_list.Get(); }
    UIDialogGalleryConfirmMain* confirm() const { return m_confirm.Get(); }
    const std::vector<InGameCharacterParam>& charas() const { return m_charas; }

    void Deserialize(FieldReader& fields_) override;
    // The open card's caption in the new language (the list's words follow by their keys).
    void OnLanguageChanged() override;

  protected:
    void OnAwake() override;

  private:
    void fillItem(int index_, GameObject* item_);

    Ref<Button> m_btnCancel, m_btnUp, m_btnDown;
    Ref<UIScrollView> m_list;
    Ref<UIDialogGalleryConfirmMain> m_confirm;
    std::vector<InGameCharacterParam> m_charas;
    std::unordered_map<const GameObject*, int> m_shown;  // the index each pool item shows now
    bool m_listUp = false;
    int m_card = -1;  // the index the card shows
    void showCaption();
};

}  // namespace mirabelto::game
