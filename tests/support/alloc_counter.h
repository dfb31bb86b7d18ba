// Counts heap allocations made through operator new while a scope is
// active, to check that a routine allocates nothing.  Link
// alloc_counter.cpp into the test program (it replaces operator new).
#pragma once

#include <cstddef>

namespace svxtest {

long allocationCount();

class AllocationScope {
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;
    long count() const { return allocationCount() - start_; }

private:
    long start_;
};

}  // namespace svxtest
