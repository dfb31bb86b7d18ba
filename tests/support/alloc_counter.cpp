/*
 * Replaces the global operator new and delete with malloc and free, and adds to one shared total
 * while at least one AllocationScope is alive, whichever thread allocates. A scope's count is the
 * growth of that total since its start.
 */
#include "tests/support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
std::atomic<int> g_active{0};

void* allocate(std::size_t size)
{
    if (g_active.load(std::memory_order_relaxed) > 0) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be thrown as bad_alloc.
    if (size == 0) size = 1;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace svxtest {

long allocationCount() { return g_allocations.load(); }

// The total is never reset, so an inner scope leaves an outer scope's count intact.
AllocationScope::AllocationScope() : start_(allocationCount()) { g_active.fetch_add(1); }
AllocationScope::~AllocationScope() { g_active.fetch_sub(1); }

}  // namespace svxtest
