// A recycling list over a scroll view: it creates only as many items as fit in the view plus four
// spare rows (columns × (visible rows + 4)) and, while the player scrolls, moves the row that
// leaves one edge to the other edge and asks its owner to fill it with the data of its new index.
// Items sit in rows of one or more columns, named by their pool number ("0", "1", ...); items past
// the data are deactivated, never destroyed.
//
// The layout sets the content, the scroll view, the direction, the columns, the margins and the
// stretch; the owner gives the item template and the count to SetUp. Without a content or a scroll
// view the list logs which is missing and shows nothing; with a missing template it logs and stays
// empty.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/scene/TemplateAsset.h"
#include "engine/ui/ScrollRect.h"

namespace mirabelto::game {

// The owner of a recycling list.
class IScrollView {
  public:
    virtual ~IScrollView() = default;
    virtual void OnPostSetupItems() = 0;
    // Fill item obj_ with the data of index itemCount_.
    virtual void OnUpdateItem(int itemCount_, GameObject* obj_) = 0;
};

class UIScrollView final : public Behaviour {
    MIRABELTO_COMPONENT(UIScrollView)
  public:
    enum class Direction { Vertical = 0, Horizontal = 1 };

    // Loads the item template "Prefab/" + path_ and builds the list for count_ items.
    void SetUp(const std::string& path_, int count_, std::function<void(int, GameObject*)> onUpdate_);
    // Changes the item count and rebuilds; with no items the scroll view is hidden.
    void OnFill(int count_, bool refresh_);
    // Scrolls so that item idx_ is in view and rebuilds; nothing when idx_ is past the data.
    void Move(int idx_);

    // The row pitch: the template's height plus the top and bottom margins (vertical), or its
    // width (horizontal). -1 before a template is loaded.
    float ItemScale();

    std::function<void(int, GameObject*)> OnUpdateItem;

    // Read-only views for tests and tools.
    int dispCnt() const { return m_dispCnt; }
    int dispRow() const { return m_dispRow; }
    int rowNo() const { return m_rowNo; }
    int itemCount() const { return m_itemCount; }
    std::size_t createdCount() const { return m_checkList.size(); }
    const std::deque<Ref<GameObject>>& items() const { return m_itemList; }
    UIScrollView& SetColumns(int columns_) {
        m_columns = columns_ < 1 ? 1 : columns_;
        return *this;
    }

    void Deserialize(FieldReader& fields_) override;

  protected:
    void Update() override;

  private:
    void setCount(int count_);
    void rebuild(bool refresh_);
    void scrollDown();
    void scrollUp();
    float scrollPosition() const;
    int rowCount(int items_) const;
    float viewHeight() const;
    void place(GameObject& item_, float x_, float y_);
    void updateItem(int index_, GameObject* item_) {
        if (OnUpdateItem) OnUpdateItem(index_, item_);
    }
    bool ready() const { return m_template && m_content && m_content->rectTransform(); }

    std::shared_ptr<TemplateAsset> m_template;  // the item, instantiated for the pool
    Vec2 m_itemSize;
    int m_dispCnt = 0;
    int m_itemCount = 0;
    Ref<GameObject> m_content;
    Ref<ScrollRect> m_scrollRect;
    Direction m_direction = Direction::Vertical;
    int m_columns = 1;
    bool m_autoStretch = true;
    float m_top = 0, m_bottom = 0, m_left = 0, m_right = 0;
    std::deque<Ref<GameObject>> m_itemList;
    std::vector<Ref<GameObject>> m_checkList;
    float m_diffPreFramePosition = 0;
    int m_rowNo = 0;
    float m_placeDistance = 0;
    int m_dispRow = 0;
    float m_itemScale = -1;
    bool m_setUp = false;
};

}  // namespace mirabelto::game
