// Preloaded into the game by memory_sweep.py --cap: memory runs out at a chosen moment of a run.
// From the MIRABELTO_CAP_AT-th allocation on (counted over every thread), an allocation fails when
// it would raise the bytes in use above what was in use at that moment plus MIRABELTO_CAP_SLACK;
// freeing makes room again, as under a real limit. With MIRABELTO_CAP_COUNT set, the number of
// allocations made is written to standard error at exit. An address-space limit can only be set
// before the start; this reaches every moment of a play.
#define _GNU_SOURCE
#include <errno.h>
#include <malloc.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void __libc_free(void*);
extern void* __libc_memalign(size_t, size_t);

static atomic_long g_calls, g_inUse, g_cap = -1;
static long g_at = -1, g_slack = 0;

__attribute__((constructor)) static void readSettings(void) {
    const char* at = getenv("MIRABELTO_CAP_AT");
    const char* slack = getenv("MIRABELTO_CAP_SLACK");
    if (at) g_at = atol(at);
    if (slack) g_slack = atol(slack);
}

static int allowed(size_t bytes) {
    const long call = atomic_fetch_add(&g_calls, 1) + 1;
    if (g_at >= 0 && call == g_at) atomic_store(&g_cap, atomic_load(&g_inUse) + g_slack);
    const long cap = atomic_load(&g_cap);
    if (cap >= 0 && atomic_load(&g_inUse) + (long)bytes > cap) {
        errno = ENOMEM;
        return 0;
    }
    return 1;
}

static void* counted(void* p) {
    if (p) atomic_fetch_add(&g_inUse, (long)malloc_usable_size(p));
    return p;
}

void* malloc(size_t n) {
    return allowed(n) ? counted(__libc_malloc(n)) : NULL;
}

void* calloc(size_t count, size_t size) {
    return allowed(count * size) ? counted(__libc_calloc(count, size)) : NULL;
}

void free(void* p) {
    if (p) atomic_fetch_sub(&g_inUse, (long)malloc_usable_size(p));
    __libc_free(p);
}

void* realloc(void* p, size_t n) {
    if (!p) return malloc(n);
    if (n == 0) {
        free(p);
        return NULL;
    }
    const long before = (long)malloc_usable_size(p);
    if ((long)n > before && !allowed(n - (size_t)before)) return NULL;
    void* q = __libc_realloc(p, n);
    if (q) atomic_fetch_add(&g_inUse, (long)malloc_usable_size(q) - before);
    return q;
}

void* memalign(size_t alignment, size_t n) {
    return allowed(n) ? counted(__libc_memalign(alignment, n)) : NULL;
}

void* aligned_alloc(size_t alignment, size_t n) {
    return memalign(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n) {
    void* p = memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t n) {
    return memalign(4096, n);
}

void* pvalloc(size_t n) {
    return memalign(4096, (n + 4095) & ~(size_t)4095);
}

__attribute__((destructor)) static void report(void) {
    if (!getenv("MIRABELTO_CAP_COUNT")) return;
    char line[64];
    const int n = snprintf(line, sizeof line, "allocations %ld\n", atomic_load(&g_calls));
    if (n > 0 && write(2, line, (size_t)n) < 0) return;
}
