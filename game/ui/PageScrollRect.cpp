/*
 * Moves the content's x from page to page in one of two ways, which Update advances frame by
 * frame. OnEndDrag picks a page and sets m_moveState for the settle; Next, Prev and Page go
 * through startMove, which sets m_movePage and clears the settle. Both share m_time as their
 * progress up to 1, and m_prevPageIdx names the target page as soon as a move starts. SetUp has to
 * run first, because the targets are computed from the page width it measures.
 */
#include "game/ui/PageScrollRect.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/GridLayoutGroup.h"

namespace mirabelto::game {
namespace {
constexpr float DEG_TO_RAD = 0.017453292f;
}

float PageScrollRect::contentX() const {
    GameObject* c = content();
    return c && c->rectTransform() ? c->rectTransform()->anchoredPosition().x : 0.0f;
}

void PageScrollRect::setContentX(float x_) {
    GameObject* c = content();
    if (!c || !c->rectTransform()) return;
    RectTransform& rt = *c->rectTransform();
    rt.SetAnchoredPosition({x_, rt.anchoredPosition().y});
}

int PageScrollRect::pageIndex(float x_) const {
    if (m_pageWidth == 0) return 0;
    // Halves to the even neighbour, as the page snapping has always rounded.
    return int(std::nearbyint(x_ / m_pageWidth));
}

void PageScrollRect::SetUp(std::function<void(int)> onPageChange_, int maxPage_) {
    m_pageWidth = 0;
    GameObject* c = content();
    GridLayoutGroup* grid = c ? c->GetComponent<GridLayoutGroup>() : nullptr;
    if (grid) {
        // A 600 wide cell with 40 spacing at scale 0.5 makes a page 320 wide.
        m_pageWidth = (grid->cellSize().x + grid->spacing().x) * c->transform().localScale().x;
    } else {
        Log::Error("PageScrollRect on \"" + gameObject().name() +
                   "\": " + (c ? "its content has no grid layout" : "content is not set in the layout") +
                   "; the pages do not move");
    }
    m_movePage = 0;
    onPageChange = std::move(onPageChange_);
    m_maxPage = maxPage_;
    m_prevPageIdx = 0;
    m_offsetX = contentX();
    report(1);
}

void PageScrollRect::OnBeginDrag(PointerEventData& data_) {
    if (m_movePage != 0) return;
    ScrollRect::OnBeginDrag(data_);
}

void PageScrollRect::OnEndDrag(PointerEventData& data_) {
    if (!m_dragEnable) {
        StopMovement();
        return;
    }
    ScrollRect::OnEndDrag(data_);
    m_moveState = 0;
    m_dragSpeed = 0;
    if (m_pageWidth == 0) return;  // nothing to settle on (logged at set-up)
    const float dx = data_.delta.x;
    const float p = contentX();
    int idx = pageIndex(p);
    // A flick that leaves the nearest page unchanged still turns one: with 600 wide pages,
    // released on page 1 at x -100 with dx -12, idx goes from 0 to -1, page 2.
    if (idx == m_prevPageIdx && std::fabs(dx) >= 10) idx += dx >= 0 ? 1 : -1;
    StopMovement();
    const float w = m_pageWidth;
    // At or past either end no settle starts: m_moveState stays 0 and just the end page is
    // reported.
    if (p <= m_offsetX + w * float(1 - m_maxPage) || 1 - idx > m_maxPage) {
        m_prevPageIdx = 1 - m_maxPage;
        report(m_maxPage);
        return;
    }
    if (1 - idx < 1 || p >= 0) {
        m_prevPageIdx = 0;
        report(1);
        return;
    }
    m_dragSpeed = std::fabs(dx);
    const float target = w * float(idx) + m_offsetX;
    m_moveTo = target;
    m_moveState = (target < p || (target == p && idx <= m_prevPageIdx)) ? 1 : 2;
    // The share of the page already covered is where the ease starts: from x -150 towards -600, f
    // is 150 / 600 and m_time 0.25; back towards 0 it is 0.75.
    const float f = std::fmod(std::fabs(p), w) / w;
    m_time = m_moveState == 1 ? f : 1 - f;
    m_prevPageIdx = idx;
    report(1 - idx);
}

void PageScrollRect::Update() {
    const float dt = Engine::Get().DeltaTime();
    if (m_moveState != 0) {
        m_time = std::min(m_time + dt * (m_dragSpeed * 0.1f + 5), 1.0f);
        const float d = m_pageWidth * std::cos(m_time * 90 * DEG_TO_RAD);
        setContentX(m_moveState == 1 ? m_moveTo + d : m_moveTo - d);
        if (m_time >= 1) {
            // cos 90 degrees in single precision leaves a few hundred-thousandths: rest on the page.
            setContentX(m_moveTo);
            m_moveState = 0;
        }
    }
    if (m_movePage != 0) {
        if (!m_animEnable || m_time + dt * 3 >= 1)
            m_time = 1;
        else
            m_time += dt * 3;
        const float a = m_moveDelta;
        float c = a * std::sin(m_time * 90 * DEG_TO_RAD);
        // Snapping c to a makes the equality below exact despite the sine's rounding; a zero
        // displacement passes it on its first frame.
        if (m_time >= 1 || (a > 0 && c >= a) || (a < 0 && c <= a)) c = a;
        setContentX(m_pagePosX + c);
        if (c == a) {
            m_movePage = 0;
            StopMovement();
        }
    }
}

void PageScrollRect::startMove(int pages_) {
    const bool running = moving();
    // Asked for the page it is already heading to: the running move goes on.
    if (pages_ == 0 && running) {
        report(1 - m_prevPageIdx);
        return;
    }
    const float x = contentX();
    // A move asked for while another runs (two quick presses) starts from that one's target, so
    // the view always comes to rest on a page, never between two.
    const float from = !running ? x : m_movePage ? m_pagePosX + m_moveDelta : m_moveTo;
    const int fromIdx = running ? m_prevPageIdx : pageIndex(x);
    m_time = 0;
    m_moveState = 0;
    m_dragSpeed = 0;
    m_movePage = -pages_;
    m_prevPageIdx = fromIdx + m_movePage;
    m_pagePosX = x;
    // A second Next at x -200 on the way to -600, with 600 wide pages, has from -600 and a target
    // of -1200, so the delta is -1000.
    m_moveDelta = from + m_pageWidth * float(m_movePage) - x;
    report(1 - m_prevPageIdx);
}

void PageScrollRect::Next() {
    startMove(1);
}

void PageScrollRect::Prev() {
    startMove(-1);
}

void PageScrollRect::Page(int pageNo_) {
    // Counts from the page last headed for: on page 2, index -1, Page(5) moves 5 - 1 - 1 = 3 pages
    // on.
    if (pageNo_ <= m_maxPage) startMove(pageNo_ - 1 + m_prevPageIdx);
}

}  // namespace mirabelto::game
