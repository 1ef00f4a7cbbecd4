// The bytes of heap memory a program's live blocks take, counted by
// replacing operator new and delete (LiveHeap.cpp, linked into the memory
// programs only): the usable size of every block from malloc, so that what
// a relation costs includes the allocator's rounding.
#pragma once

#include <cstddef>

namespace minidb::bench {

std::size_t liveHeapBytes();

}  // namespace minidb::bench
