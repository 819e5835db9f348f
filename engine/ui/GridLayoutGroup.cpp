/*
 * Places the active children in a grid by counting them off in sibling order and turning each
 * count into a column and a row. LayoutNow and PreferredSize share ColumnCount and skip the same
 * children, so the size reported matches the grid that is laid out.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/FieldReader.h"

namespace mirabelto {

// Every path with no fixed count returns at least 1, because the callers divide by the result. One
// spacing is added to the inner width since the last column has no gap after it: 320 wide with
// cells of 100 and spacing 10 gives 330 / 110 = 3 columns.
int GridLayoutGroup::ColumnCount() const {
    if (m_constraintCount > 0) return m_constraintCount;
    const RectTransform* rt = gameObject().rectTransform();
    if (!rt) return 1;
    const float inner = rt->Size().x - m_padding.left - m_padding.right;
    const float step = m_cellSize.x + m_spacing.x;
    if (step <= 0) return 1;
    // A little slack so a width that fits exactly is not lost to rounding.
    return std::max(1, int(std::floor((inner + m_spacing.x) / step + 1e-4f)));
}

int GridLayoutGroup::activeChildCount() const {
    int n = 0;
    for (auto& c : gameObject().children())
        if (c->activeSelf() && c->rectTransform()) ++n;
    return n;
}

Vec2 GridLayoutGroup::PreferredSize() const {
    const int n = activeChildCount();
    const int cols = ColumnCount();
    const int usedCols = std::min(n, cols);
    // Rounds up, so a partly filled last row counts: 7 children in 3 columns give (7 + 2) / 3 = 3
    // rows.
    const int rows = n == 0 ? 0 : (n + cols - 1) / cols;
    auto span = [](int count_, float cell_, float gap_) {
        return count_ > 0 ? count_ * cell_ + (count_ - 1) * gap_ : 0;
    };
    return {m_padding.left + m_padding.right + span(usedCols, m_cellSize.x, m_spacing.x),
            m_padding.top + m_padding.bottom + span(rows, m_cellSize.y, m_spacing.y)};
}

void GridLayoutGroup::LayoutNow() {
    if (!gameObject().rectTransform()) return;
    const int cols = ColumnCount();
    int i = 0;
    for (auto& c : gameObject().children()) {
        RectTransform* rt = c->rectTransform();
        if (!c->activeSelf() || !rt) continue;
        const int col = i % cols, row = i / cols;
        ++i;
        const Vec2 pivot = rt->pivot();
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetSizeDelta(m_cellSize);
        // The position is that of the child's pivot, measured from the top-left anchor with y
        // pointing up, hence the minus sign. With no padding, cells 100 high, spacing 10 and a
        // pivot of 0.5, row 1 lands at -(110 + 50) = -160.
        rt->SetAnchoredPosition(
            {m_padding.left + float(col) * (m_cellSize.x + m_spacing.x) + pivot.x * m_cellSize.x,
             -(m_padding.top + float(row) * (m_cellSize.y + m_spacing.y) + (1 - pivot.y) * m_cellSize.y)});
    }
}

void GridLayoutGroup::Deserialize(FieldReader& fields_) {
    fields_.Read("cellSize", m_cellSize);
    fields_.Read("spacing", m_spacing);
    int count = 0;
    // Goes through the setter so that a negative count becomes 0, meaning fit to the width.
    if (fields_.Read("constraintCount", count)) SetConstraintCount(count);
    if (const nlohmann::json* p = fields_.Raw("padding")) {
        // [left, right, top, bottom]
        if (p->is_array() && p->size() == 4 &&
            std::all_of(p->begin(), p->end(), [](auto& v_) { return v_.is_number(); }))
            m_padding = {(*p)[0].get<float>(), (*p)[1].get<float>(), (*p)[2].get<float>(),
                         (*p)[3].get<float>()};
        else
            fields_.Error("padding must be [left, right, top, bottom]; kept none");
    }
}

}  // namespace mirabelto
