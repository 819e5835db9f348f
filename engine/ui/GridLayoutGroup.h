// Lays the active children out in rows of equal cells from the top-left corner of its rectangle:
// as many columns as fit the width (or exactly constraintCount when that is above 0), the cells
// cellSize apart plus spacing, inside the padding. Children get top-left anchors and the cell's
// size. Layout runs when it is enabled, after every frame's LateUpdate, and on LayoutNow().
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"

namespace mirabelto {

class GridLayoutGroup final : public Behaviour {
    MIRABELTO_COMPONENT(GridLayoutGroup)
  public:
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
    };

    Vec2 cellSize() const { return m_cellSize; }
    GridLayoutGroup& SetCellSize(Vec2 size_) {
        m_cellSize = size_;
        return *this;
    }
    Vec2 spacing() const { return m_spacing; }
    GridLayoutGroup& SetSpacing(Vec2 spacing_) {
        m_spacing = spacing_;
        return *this;
    }
    Padding padding() const { return m_padding; }
    GridLayoutGroup& SetPadding(Padding padding_) {
        m_padding = padding_;
        return *this;
    }
    // Fixed column count; 0 fits as many as the width allows.
    int constraintCount() const { return m_constraintCount; }
    GridLayoutGroup& SetConstraintCount(int count_) {
        m_constraintCount = count_ > 0 ? count_ : 0;
        return *this;
    }

    int ColumnCount() const;
    // The size the laid-out children need (padding included).
    Vec2 PreferredSize() const;
    void LayoutNow();
    void Deserialize(FieldReader& fields_) override;

  protected:
    void OnEnable() override { LayoutNow(); }
    void LateUpdate() override { LayoutNow(); }

  private:
    int activeChildCount() const;

    Vec2 m_cellSize{100, 100}, m_spacing;
    Padding m_padding;
    int m_constraintCount = 0;
};

}  // namespace mirabelto
