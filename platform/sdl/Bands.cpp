#include "platform/sdl/Bands.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>

namespace mirabelto {

BandPool::BandPool(int helpers_) {
    for (int i = 0; i < helpers_; ++i) {
        try {
            m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // fewer helpers, or none: the caller draws the rest
        }
    }
}

BandPool::~BandPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
}

void BandPool::Run(int count_, const std::function<void(int)>& job_) {
    if (m_threads.empty() || count_ <= 1) {
        for (int i = 0; i < count_; ++i) job_(i);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_job = &job_;
        m_count = count_;
        m_next = 0;
        m_finished = 0;
    }
    m_wake.notify_all();
    std::unique_lock lock(m_mutex);
    // The caller takes jobs too: a helper slow to wake leaves its share to it, never a wait.
    while (m_next < m_count) {
        const int i = m_next++;
        lock.unlock();
        job_(i);
        lock.lock();
        ++m_finished;
    }
    m_done.wait(lock, [&] { return m_finished == m_count; });
    m_job = nullptr;
}

void BandPool::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || (m_job && m_next < m_count); });
        if (m_stop) return;
        while (m_job && m_next < m_count) {
            const int i = m_next++;
            const std::function<void(int)>* job = m_job;
            lock.unlock();
            (*job)(i);
            lock.lock();
            if (++m_finished == m_count) m_done.notify_one();
        }
    }
}

int BandRun::DefaultBands() {
#ifdef __EMSCRIPTEN__
    return 1;
#else
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 1 : int(std::min(cores, 4u));
#endif
}

// What is still listed is dropped, not drawn: the frame and the pictures may be gone by then.
BandRun::~BandRun() = default;

void BandRun::SetThreads(int threads_, long minPixels_, double aloneNsPerPixel_) {
    Draw();
    m_threads = std::max(0, threads_);
    m_minPixels = std::max(0L, minPixels_);
    m_aloneNsPerPixel = std::max(0.0, aloneNsPerPixel_);
    if (m_pool && m_pool->HelperCount() != m_threads - 1) m_pool.reset();
}

namespace {

// The rows [y0_, y1_) of what may be drawn, or false when it has none of them.
bool cut(const SpanPixels& into_, int y0_, int y1_, SpanPixels& out_) {
    const int a = std::max(into_.y, y0_), b = std::min(into_.y + into_.h, y1_);
    if (a >= b) return false;
    out_ = into_;
    out_.pixels = into_.pixels + std::ptrdiff_t(a - into_.y) * into_.pitch;
    out_.y = a;
    out_.h = b - a;
    return true;
}

}  // namespace

void BandRun::Quad(const SpanPixels& into_, const SpanTexels& from_, const SpanQuad& quad_) {
    if (!Listing()) {
        DrawSpanQuad(into_, from_, quad_);
        return;
    }
    if (into_.w <= 0 || into_.h <= 0) return;
    Op op;
    op.kind = Op::Kind::Quad;
    op.into = into_;
    op.from = from_;
    op.quad = quad_;
    const int top = into_.y, bottom = into_.y + into_.h;
    m_top = m_ops.empty() ? top : std::min(m_top, top);
    m_bottom = m_ops.empty() ? bottom : std::max(m_bottom, bottom);
    m_pixels += long(into_.w) * into_.h;
    m_ops.push_back(op);
}

void BandRun::Fill(const SpanPixels& into_, const SpanFill& fill_) {
    if (!Listing()) {
        FillSpanRect(into_, fill_);
        return;
    }
    const int top = std::max(fill_.y, into_.y), bottom = std::min(fill_.y + fill_.h, into_.y + into_.h);
    const int w = std::min(fill_.x + fill_.w, into_.x + into_.w) - std::max(fill_.x, into_.x);
    if (top >= bottom || w <= 0) return;
    Op op;
    op.kind = Op::Kind::Fill;
    op.into = into_;
    op.fill = fill_;
    m_top = m_ops.empty() ? top : std::min(m_top, top);
    m_bottom = m_ops.empty() ? bottom : std::max(m_bottom, bottom);
    m_ops.push_back(op);
}

void BandRun::Rows(std::uint32_t* to_, int toPitch_, const std::uint32_t* from_, int fromPitch_, int y_,
                   int w_, int h_) {
    if (w_ <= 0 || h_ <= 0) return;
    Op op;
    op.kind = Op::Kind::Rows;
    op.into.pixels = to_;
    op.into.pitch = toPitch_;
    op.into.y = y_;
    op.into.w = w_;
    op.into.h = h_;
    op.rows = from_;
    op.rowsPitch = fromPitch_;
    if (!Listing()) {
        drawOp(op, op.into);
        return;
    }
    m_top = m_ops.empty() ? y_ : std::min(m_top, y_);
    m_bottom = m_ops.empty() ? y_ + h_ : std::max(m_bottom, y_ + h_);
    m_ops.push_back(op);
}

void BandRun::Copy(const CopyTarget& into_, const CopyTexels& from_, const CopyPlan& plan_,
                   const CopyMode& mode_, const CopyBox& limit_) {
    if (!Listing()) {
        DrawCopy(into_, from_, plan_, mode_, limit_);
        return;
    }
    // The rows it may write: its window inside the limit and the target.
    const int x0 = std::max({plan_.window.x, limit_.x, 0}),
              x1 = std::min({plan_.window.x + plan_.window.w, limit_.x + limit_.w, into_.w});
    const int top = std::max({plan_.window.y, limit_.y, 0}),
              bottom = std::min({plan_.window.y + plan_.window.h, limit_.y + limit_.h, into_.h});
    if (plan_.kind == CopyPlan::Kind::Nothing || x0 >= x1 || top >= bottom) return;
    Op op;
    op.kind = Op::Kind::Copy;
    op.into.pixels = into_.pixels + std::ptrdiff_t(top) * into_.pitch;
    op.into.pitch = into_.pitch;
    op.into.x = x0, op.into.y = top, op.into.w = x1 - x0, op.into.h = bottom - top;
    op.copyInto = into_;
    op.copyFrom = from_;
    op.plan = plan_;
    op.mode = mode_;
    m_top = m_ops.empty() ? top : std::min(m_top, top);
    m_bottom = m_ops.empty() ? bottom : std::max(m_bottom, bottom);
    // A stretch waits on its texel reads as the spans do; a copy one to one is bound by memory.
    if (plan_.kind == CopyPlan::Kind::Stretched) m_pixels += long(x1 - x0) * (bottom - top);
    m_ops.push_back(op);
}

void BandRun::drawOp(const Op& op_, const SpanPixels& in_) {
    switch (op_.kind) {
        case Op::Kind::Quad:
            DrawSpanQuad(in_, op_.from, op_.quad);
            break;
        case Op::Kind::Fill:
            FillSpanRect(in_, op_.fill);
            break;
        case Op::Kind::Rows:
            for (int y = in_.y; y < in_.y + in_.h; ++y)
                std::memcpy(in_.pixels + std::ptrdiff_t(y - in_.y) * in_.pitch,
                            op_.rows + std::ptrdiff_t(y - op_.into.y) * op_.rowsPitch,
                            std::size_t(in_.w) * 4);
            break;
        case Op::Kind::Copy:
            // A band job may not throw: short of memory for its tables, that band of it is not drawn.
            try {
                DrawCopy(op_.copyInto, op_.copyFrom, op_.plan, op_.mode, {in_.x, in_.y, in_.w, in_.h});
            } catch (const std::bad_alloc&) {
            }
            break;
    }
}

void BandRun::drawBand(int y0_, int y1_) const {
    SpanPixels in;
    for (const Op& op : m_ops)
        if (cut(op.into, y0_, y1_, in)) drawOp(op, in);
}

void BandRun::Draw() {
    if (m_ops.empty()) return;
    const auto start = std::chrono::steady_clock::now();
    const int rows = m_bottom - m_top;
    const bool withinBudget =
        double(m_frameNs) + double(m_pixels) * m_nsPerPixel <= m_aloneNsPerPixel * double(m_framePixels);
    bool alone = m_threads <= 1 || m_pixels < m_minPixels || rows < 2 || withinBudget;
    // Now and then one run over the budget alone all the same, so the rate follows the machine
    // (a rate learnt while it was busy would keep everything on bands).
    if (!alone && m_aloneNsPerPixel > 0 && ++m_bandedInRow >= RetryRuns) alone = true;
    if (alone) m_bandedInRow = 0;
    if (alone) {
        // Alone, still band by band: the rows a band's first draws (the still layer's copy) leave
        // in the cache are there for the draws over them, where the whole list one draw after
        // another would have sent them back to memory first.
        const int pitch = std::max(1, m_ops.front().into.pitch);
        const int step = std::max(8, int(CacheBandBytes / (std::size_t(pitch) * 4)));
        for (int y = m_top; y < m_bottom; y += step) drawBand(y, std::min(m_bottom, y + step));
    } else {
        if (!m_pool) m_pool = std::make_unique<BandPool>(m_threads - 1);
        // A few bands a thread, taken in turn, so a thread whose bands hold little takes more.
        const int count = std::min(rows, std::max(1, m_threads * 4));
        const int top = m_top;
        const std::function<void(int)> job = [&](int i_) {
            drawBand(top + int(long(rows) * i_ / count), top + int(long(rows) * (i_ + 1) / count));
        };
        m_pool->Run(count, job);
        ++m_banded;
        m_frameBanded = true;
    }
    const long took =
        long(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                 .count());
    // Runs with turned pixels enough to count (the others are mostly copies and fills) teach the
    // rate, smoothed over a few.
    if (alone && m_pixels >= std::max(1L, m_minPixels))
        m_nsPerPixel = 0.75 * m_nsPerPixel + 0.25 * double(took) / double(m_pixels);
    m_frameNs += took;
    m_ops.clear();
    m_pixels = 0;
}

void BandRun::EndFrame(long pixels_) {
    Draw();
    m_lastFrameNs = m_frameNs;
    m_lastFrameBanded = m_frameBanded;
    m_framePixels = pixels_;
    m_frameNs = 0;
    m_frameBanded = false;
}

}  // namespace mirabelto
