// The index by which a Relation finds its attributes by name: for each name,
// the position of the first attribute that bears it, and from each position
// the next one named alike. A look-up costs a few probes, whatever the number
// of attributes; a relation of few attributes is scanned instead, which costs
// no more and builds nothing. Internal to storage.
//
// Names may change behind the relation's back: a caller may rename the
// attribute a look-up handed out, or assign to it. The rule that keeps every
// answer right, a hit as well as a miss: each attribute the index covers
// counts its name's changes in the index's change count (NameChangeCount),
// and a look-up rebuilds the index first whenever that count moved since the
// index was built, or the attribute list is not the one it was built for
// (another address or size). A probe compares the attribute's current name,
// never a copy, so a slot whose hash agrees by chance costs one comparison
// and nothing else. A rebuild costs one step per attribute, no more than the
// scan that a look-up would otherwise be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "storage/Attribute.h"

namespace minidb {

// What this thread's look-ups by attribute name cost so far: each count only
// grows. For tests and benchmarks, which compare the counts before and after.
struct NameLookupCounts {
  std::uint64_t lookups = 0;      // names looked up
  std::uint64_t comparisons = 0;  // names compared with an attribute's name
  std::uint64_t indexed = 0;      // attributes entered into an index
};

class NameIndex {
 public:
  NameIndex() = default;
  // A copy is not built: an index belongs to one attribute list.
  NameIndex(const NameIndex& /*other*/) noexcept {}
  // Assigned to, it forgets what it held; it keeps its change count, in
  // which attributes of the list it covered may still count.
  NameIndex& operator=(const NameIndex& /*other*/) noexcept {
    built = false;
    return *this;
  }
  NameIndex(NameIndex&&) noexcept = default;
  NameIndex& operator=(NameIndex&&) noexcept = default;
  ~NameIndex() = default;

  // The position in `attributes` of the first attribute named `name`, or -1.
  int find(const std::vector<Attribute>& attributes, std::string_view name) const;

  // Every position in `attributes` of an attribute named `name`, in order.
  std::vector<int> findAll(const std::vector<Attribute>& attributes, std::string_view name) const;

  static const NameLookupCounts& counts();

 private:
  // Slots hold positions; a free slot holds -1. The hash's high half is
  // checked before any name is compared.
  struct Slot {
    std::uint32_t tag = 0;
    int position = -1;
  };

  // Whether `attributes` is looked up by scanning rather than through the
  // index.
  static bool scans(const std::vector<Attribute>& attributes);
  static int scan(const std::vector<Attribute>& attributes, std::string_view name);
  bool isCurrent(const std::vector<Attribute>& attributes) const;
  void rebuild(const std::vector<Attribute>& attributes) const;
  // The slot that holds `name`'s first position, or the free slot where it
  // would go.
  std::size_t slotOf(const std::vector<Attribute>& attributes, std::string_view name,
                     std::uint64_t hash) const;

  // All below is a cache of the attribute list, built by const look-ups.
  mutable std::unique_ptr<std::uint64_t> changes;
  mutable std::vector<Slot> slots;
  // For each position, the next position named alike, or -1.
  mutable std::vector<int> nextNamedAlike;
  mutable bool built = false;
  mutable std::uint64_t builtAtChange = 0;
  mutable const Attribute* builtFor = nullptr;
  mutable std::size_t builtSize = 0;
};

}  // namespace minidb
