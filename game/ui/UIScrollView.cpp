/*
 * Shows a long list with a small pool of items. SetUp measures the template, sizes the pool and
 * the content, and rebuild creates or reuses the items and places them. Update then compares the
 * content's position with m_diffPreFramePosition and moves whole rows between the ends of
 * m_itemList. That field and m_rowNo describe the same first pooled row, offset = -(pitch × row),
 * so they must change together. m_checkList keeps the pool in slot order, while m_itemList keeps
 * it in display order.
 */
#include "game/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/FieldReader.h"
#include "game/app/App.h"
#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

void UIScrollView::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_content", m_content);
    fields_.Reference("m_scrollRect", m_scrollRect);
    int direction = int(m_direction);
    // 1 is horizontal; any other number falls back to vertical.
    if (fields_.Read("m_direction", direction))
        m_direction = direction == 1 ? Direction::Horizontal : Direction::Vertical;
    int columns = m_columns;
    if (fields_.Read("m_columns", columns)) {
        if (columns < 1) fields_.Error("m_columns must be at least 1; 1 is used");
        SetColumns(columns);
    }
    fields_.Read("m_autoStretch", m_autoStretch);
    fields_.Read("m_top", m_top);
    fields_.Read("m_bottom", m_bottom);
    fields_.Read("m_left", m_left);
    fields_.Read("m_right", m_right);
}

float UIScrollView::ItemScale() {
    // Computed once and kept; -1 means not yet measured, which is why SetUp resets it before it
    // measures a new template. A height of 100 with margins of 5 and 5 gives 110.
    if (m_template && m_itemScale == -1)
        m_itemScale = m_direction == Direction::Vertical ? m_itemSize.y + m_top + m_bottom : m_itemSize.x;
    return m_itemScale;
}

float UIScrollView::viewHeight() const {
    const RectTransform* rt = gameObject().rectTransform();
    return rt ? rt->Size().y : 0.0f;
}

int UIScrollView::rowCount(int items_) const {
    // Rounded up so that a part-filled last row counts: 7 items in 3 columns need 3 rows.
    return int(std::ceil(float(items_) / float(m_columns)));
}

float UIScrollView::scrollPosition() const {
    const Vec2 p = m_content->rectTransform()->anchoredPosition();
    // The sign is turned for vertical lists, so that in both directions the value falls as the
    // list moves on and one comparison serves both.
    return m_direction == Direction::Vertical ? -p.y : p.x;
}

void UIScrollView::SetUp(const std::string& path_, int count_,
                         std::function<void(int, GameObject*)> onUpdate_) {
    OnUpdateItem = std::move(onUpdate_);
    m_itemList.clear();
    m_checkList.clear();
    m_itemScale = -1;
    m_template = AppResourceManager::LoadPrefab(path_);  // a missing one is logged there
    const char* missing = !m_content ? "m_content" : !m_scrollRect ? "m_scrollRect" : nullptr;
    if (missing) {
        Log::Error("UIScrollView on \"" + gameObject().name() + "\": " + missing +
                   " is not set in the layout; the list shows nothing");
        // Without a template ready() is false, so later calls to rebuild, Update and Move do
        // nothing.
        m_template.reset();
    }
    if (!m_template || !m_content->rectTransform()) return;
    // The item's size as its template gives it: every item of the pool is a copy of it.
    m_itemSize = {100, 100};
    const nlohmann::json& root = m_template->root();
    if (auto rect = root.find("rect"); rect != root.end() && rect->is_object())
        if (auto size = rect->find("size"); size != rect->end() && size->is_array() && size->size() == 2 &&
                                            (*size)[0].is_number() && (*size)[1].is_number())
            m_itemSize = {(*size)[0].get<float>(), (*size)[1].get<float>()};
    const float scale = ItemScale();
    // A view 500 high with a pitch of 110 gives 5 rows, so one column needs a pool of 9 items and
    // two columns 18.
    m_dispRow = scale > 0 ? int(std::ceil(viewHeight() / scale)) : 0;
    m_dispCnt = m_columns * (m_dispRow + 4);
    m_placeDistance = 0;
    if (m_columns > 1) {
        const RectTransform* rt = gameObject().rectTransform();
        // The width of one column. With a single column it stays 0, as that item is stretched by
        // its anchors instead.
        m_placeDistance = (rt ? rt->Size().x : 0.0f) / float(m_columns);
    }
    m_scrollRect->SetAxes(m_direction == Direction::Horizontal, m_direction == Direction::Vertical);
    m_scrollRect->SetContent(m_content.Get());
    m_setUp = true;
    setCount(count_);
    rebuild(true);
}

void UIScrollView::setCount(int count_) {
    m_itemCount = count_;
    if (!ready()) return;
    RectTransform& rt = *m_content->rectTransform();
    const float h = ItemScale() * float(rowCount(std::max(count_, 0)));
    // A stretched rect's delta is not its size, so the missing height is added to the delta: delta
    // 0 at size 500 and a wanted 1100 gives delta 600.
    rt.SetSizeDelta({rt.sizeDelta().x, rt.sizeDelta().y + (h - rt.Size().y)});
}

void UIScrollView::OnFill(int count_, bool refresh_) {
    setCount(count_);
    GameObject* view = m_scrollRect ? &m_scrollRect->gameObject() : nullptr;
    if (m_itemCount <= 0) {
        if (view) view->SetActive(false);
        return;
    }
    if (view) view->SetActive(true);
    rebuild(refresh_);
}

void UIScrollView::place(GameObject& item_, float x_, float y_) {
    if (RectTransform* rt = item_.rectTransform())
        rt->SetAnchoredPosition(m_direction == Direction::Vertical ? Vec2{x_, y_} : Vec2{x_, 0});
}

void UIScrollView::rebuild(bool refresh_) {
    if (!ready()) return;
    // In a vertical list the offset goes back to the top along with the two counters; if only one
    // side were reset, the next Update would start to shift rows.
    if (refresh_) {
        m_diffPreFramePosition = 0;
        m_rowNo = 0;
        if (m_direction == Direction::Vertical) {
            RectTransform& rt = *m_content->rectTransform();
            rt.SetAnchoredPosition({rt.anchoredPosition().x, 0});
        }
    }
    // Only the display order is dropped here. The loop refills it in slot order, which undoes the
    // rotations made by scrolling, and the items themselves are reused from m_checkList.
    m_itemList.clear();
    const float scale = ItemScale();
    for (int i = 0; i < m_dispCnt; ++i) {
        if (i >= m_itemCount) {
            if (i < int(m_checkList.size()))
                if (GameObject* item = m_checkList[i].Get()) item->SetActive(false);
            continue;
        }
        GameObject* item = i < int(m_checkList.size()) ? m_checkList[i].Get() : nullptr;
        if (item) {
            item->SetActive(true);
        } else {
            item = AppResourceManager::CreatePrefab(m_template.get(), m_content.Get());
            if (!item) continue;
            item->SetName(std::to_string(i));
            if (i < int(m_checkList.size()))
                m_checkList[i] = item;  // one destroyed from outside: replaced in its slot
            else
                m_checkList.emplace_back(item);
            if (RectTransform* rt = item->rectTransform()) {
                // With the pivot at the top centre, y is the item's top edge and x its middle,
                // hence the half column width added when it is placed.
                rt->SetPivot({0.5f, 1});
                if (m_columns > 1) {
                    rt->SetAnchors({0, 1}, {0, 1});
                    const float w = m_autoStretch ? m_placeDistance * 0.95f : m_itemSize.x;
                    rt->SetSizeDelta({w, m_itemSize.y});
                } else {
                    // Anchored to both sides, the item takes the content's width with a delta of
                    // 0.
                    rt->SetAnchors({0, 1}, {1, 1});
                    rt->SetSizeDelta({0, m_itemSize.y});
                }
            }
        }
        // Without a refresh the pool starts at row m_rowNo: at row 4 with 2 columns, slot 0 shows
        // index 8.
        const int index = refresh_ ? i : i + m_rowNo * m_columns;
        m_itemList.emplace_back(item);
        const float b = std::ceil(scale * float(index / m_columns));
        const int c = index % m_columns;
        const float r = c != 0 ? m_right : 0.0f;
        if (m_direction == Direction::Vertical)
            place(*item, m_left + r + m_placeDistance * 0.5f + m_placeDistance * float(c), -b);
        else
            place(*item, b, 0);
        if (index >= m_itemCount) item->SetActive(false);
        updateItem(index, item);
    }
}

void UIScrollView::Update() {
    if (m_itemList.empty() || !ready()) return;
    scrollDown();
    scrollUp();
}

void UIScrollView::scrollDown() {
    const float scale = ItemScale();
    if (scale <= 0) return;
    // A row moves only when it lies more than a full pitch above the view, so one spare row stays
    // there. With pitch 110 and a start of 0, position -225 moves row 0 once; the difference is
    // then -115 and the loop stops. A fast scroll moves several rows in one call.
    while (scrollPosition() - m_diffPreFramePosition < -2 * scale) {
        m_diffPreFramePosition -= scale;
        for (int c = 0; c < m_columns; ++c) {
            Ref<GameObject> ref = m_itemList.front();
            m_itemList.pop_front();
            m_itemList.push_back(ref);
            GameObject* item = ref.Get();
            if (!item) continue;
            const float r = c != 0 ? m_right : 0.0f;
            // The length of the whole pool, so the row lands right after its last one: with 9
            // pooled rows at row 0, the item goes to 990 and takes index 9.
            const float a = std::ceil(scale * float(m_dispCnt) / float(m_columns));
            const float along = scale * float(m_rowNo) + a;
            if (m_direction == Direction::Vertical)
                place(*item, m_left + r + m_placeDistance * 0.5f + m_placeDistance * float(c), -along);
            else
                place(*item, along, 0);
            const int index = m_dispCnt + c + m_rowNo * m_columns;
            if (index < m_itemCount) {
                item->SetActive(true);
                updateItem(index, item);
            } else {
                item->SetActive(false);
            }
        }
        // Raised after the row is placed, since the position and index above count from the old
        // first row.
        m_rowNo += 1;
    }
}

void UIScrollView::scrollUp() {
    const float scale = ItemScale();
    if (scale <= 0) return;
    // Mirrors scrollDown: after a shift at -220 the start is -110, and this holds only above -220,
    // so a list at rest does not swap a row back and forth. The second test stops at the top.
    while (scrollPosition() - (m_diffPreFramePosition - scale) > 0 && m_diffPreFramePosition < 0) {
        m_diffPreFramePosition += scale;
        // Lowered before placing, as the row goes in front of the old first one.
        m_rowNo -= 1;
        for (int c = 0; c < m_columns; ++c) {
            Ref<GameObject> ref = m_itemList.back();
            m_itemList.pop_back();
            m_itemList.push_front(ref);
            GameObject* item = ref.Get();
            if (!item) continue;
            const float r = c != 0 ? m_right : 0.0f;
            const float along = scale * float(m_rowNo);
            if (m_direction == Direction::Vertical)
                place(*item, m_left + r + m_placeDistance * 0.5f + m_placeDistance * float(c), -along);
            else
                place(*item, along, 0);
            if (m_rowNo < 0) {
                item->SetActive(false);
            } else {
                item->SetActive(true);
                updateItem(c + m_rowNo * m_columns, item);
            }
        }
    }
}

void UIScrollView::Move(int idx_) {
    if (idx_ >= m_itemCount || !ready()) return;
    const float scale = ItemScale();
    const int maxRow = std::max(rowCount(m_itemCount) - m_dispRow, 0);
    // Starts the pool one row before the target, to keep a spare row above. With 20 rows, 5 of
    // them in view, and one column, index 10 gives row 9, start -990 and y 1100; neither scroll
    // loop shifts a row from there.
    m_rowNo = std::min(std::max(idx_ / m_columns - 1, 0), maxRow);
    m_diffPreFramePosition = -(scale * float(m_rowNo));
    const int r = idx_ / m_columns;
    float y = scale * float(std::min(r, maxRow));
    if (r >= maxRow) {
        const float rows = viewHeight() / scale;
        y += scale * (rows - std::floor(rows));
    }
    RectTransform& rt = *m_content->rectTransform();
    rt.SetAnchoredPosition({rt.anchoredPosition().x, y});
    std::ostringstream line;
    line << "Move:row[" << m_rowNo << "] pos:[" << y << "]";
    App::Log(line.str(), "ff0000");
    // No refresh, because that would reset the row and the offset just set.
    rebuild(false);
}

}  // namespace mirabelto::game
