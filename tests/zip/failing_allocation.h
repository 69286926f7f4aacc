// TEST-ONLY. A test program that links failing_allocation.cpp replaces the
// nothrow array new, the allocation BuildHuffmanTable makes its tables with,
// by one that counts its calls and can be made to fail once.
#pragma once

namespace zip::testkit {

// The call `callsFromNow` calls ahead fails (0: the very next one); -1: none.
void FailNothrowAllocation(int callsFromNow);
// Calls of the nothrow array new so far in this program.
int NothrowAllocations();

}  // namespace zip::testkit
