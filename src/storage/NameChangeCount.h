// A NameChangeCount sits beside a name that an index elsewhere finds things
// by: an attribute's name, which its relation's name index covers, or a
// relation's table name, which a catalog's index covers. The index points it
// at a count of its own, and every change the name may undergo adds one to
// that count, so that the index knows it must be rebuilt before it is read
// again.
//
// The holder calls note() wherever it changes the name itself; copies and
// moves do the rest. A copy or a move counts nowhere (it is no longer where
// the index found it); being assigned to, or moved from, is a change of name.
// Internal to storage and to the catalogs that index relations.
#pragma once

#include <cstdint>

namespace minidb {

class NameChangeCount {
 public:
  NameChangeCount() = default;
  NameChangeCount(const NameChangeCount& /*other*/) noexcept {}
  NameChangeCount(NameChangeCount&& other) noexcept { other.note(); }
  NameChangeCount& operator=(const NameChangeCount& /*other*/) noexcept {
    note();
    return *this;
  }
  NameChangeCount& operator=(NameChangeCount&& other) noexcept {
    note();
    other.note();
    return *this;
  }
  ~NameChangeCount() = default;

  // From now on changes add to `*count` (none with nullptr). Const, since an
  // index is built from const look-ups.
  void countIn(std::uint64_t* count) const { counter = count; }

  // Records one change of the name.
  void note() const {
    if (counter != nullptr) ++*counter;
  }

 private:
  mutable std::uint64_t* counter = nullptr;
};

}  // namespace minidb
