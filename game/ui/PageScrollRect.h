// A horizontal pager over the scroll view: its content is a row of equal pages laid out by a grid
// layout. A released drag settles the content exactly on a page with a quarter-cosine ease that
// runs faster the faster the flick was; a flick of 10 units or more turns the page even before the
// content passed half a page. Next, Prev and Page move by whole pages with a quarter-sine ease of
// 1/3 s (or in one frame with Animation(false)). The current page (1-based) is reported to the
// owner at set-up, on every release inside the pages and at the start of every button move.
//
// Positions are the content's x: page index i (0 for page 1, -1 for page 2 ...) sits at W * i + O,
// W the grid's cell width plus spacing times the content's horizontal scale, O the content x at
// set-up. A drag cannot begin while a button move runs; Next, Prev and Page check no end. A button
// move asked for while a move or a settle runs goes on from that one's target page.
#pragma once

#include <functional>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/ScrollRect.h"

namespace mirabelto::game {

class PageScrollRect : public ScrollRect {
    MIRABELTO_COMPONENT(PageScrollRect)
  public:
    // Measures the pages and starts at page 1, reported at once. Without a grid layout on the
    // content (or with no content) the pager logs it and stays put; reports still run.
    virtual void SetUp(std::function<void(int)> onPageChange_, int maxPage_);
    virtual void Next();
    virtual void Prev();
    // Moves to page pageNo_ when pageNo_ <= the page count.
    virtual void Page(int pageNo_);

    PageScrollRect& Animation(bool enable_) {
        m_animEnable = enable_;
        return *this;
    }
    PageScrollRect& Drag(bool enable_) {
        m_dragEnable = enable_;
        return *this;
    }
    // Switched off it gets neither frame updates nor drags.
    void Enable() { SetEnabled(true); }
    void Disable() { SetEnabled(false); }
    int CurrentPage() const { return 1 - m_prevPageIdx; }

    void OnBeginDrag(PointerEventData& data_) override;
    void OnEndDrag(PointerEventData& data_) override;

    // Read-only views for tests and tools.
    float pageWidth() const { return m_pageWidth; }
    bool moving() const { return m_movePage != 0 || m_moveState != 0; }

  protected:
    void Update() override;

  private:
    int pageIndex(float x_) const;
    void startMove(int pages_);
    void report(int pageNo_) const {
        if (onPageChange) onPageChange(pageNo_);
    }
    float contentX() const;
    void setContentX(float x_);

    float m_pageWidth = 0;
    int m_prevPageIdx = 0;
    float m_time = 0;
    float m_pagePosX = 0;
    int m_movePage = 0;
    float m_moveDelta = 0;  // the running button move's whole displacement in x
    float m_moveTo = 0;
    int m_moveState = 0;
    int m_maxPage = 1;
    float m_dragSpeed = 0;
    float m_offsetX = 0;
    std::function<void(int)> onPageChange;
    bool m_animEnable = true;
    bool m_dragEnable = true;
};

}  // namespace mirabelto::game
