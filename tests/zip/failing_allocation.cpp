// TEST-ONLY: see failing_allocation.h.
#include "tests/zip/failing_allocation.h"

#include <cstddef>
#include <new>

namespace {

int g_calls = 0;
int g_failAt = -1;  // the call number that fails, or -1

}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (g_calls++ == g_failAt) return nullptr;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace zip::testkit {

void FailNothrowAllocation(int callsFromNow) {
    g_failAt = callsFromNow < 0 ? -1 : g_calls + callsFromNow;
}

int NothrowAllocations() {
    return g_calls;
}

}  // namespace zip::testkit
