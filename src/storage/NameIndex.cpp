#include "storage/NameIndex.h"

#include <functional>
#include <new>

namespace minidb {

namespace {

// Up to this many attributes a scan compares no more names than a probe
// sequence and a rebuild would, and allocates nothing.
constexpr std::size_t kScannedAttributes = 8;

thread_local NameLookupCounts lookupCounts;

std::uint64_t hashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

// Slots for `count` names: a power of two, at least twice the count, so that
// probe sequences stay short.
std::size_t slotCountFor(std::size_t count) {
  std::size_t slots = 16;
  while (slots < 2 * count) slots *= 2;
  return slots;
}

}  // namespace

const NameLookupCounts& NameIndex::counts() { return lookupCounts; }

bool NameIndex::scans(const std::vector<Attribute>& attributes) {
  return attributes.size() <= kScannedAttributes;
}

int NameIndex::scan(const std::vector<Attribute>& attributes, std::string_view name) {
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    ++lookupCounts.comparisons;
    if (attributes[k].name == name) return static_cast<int>(k);
  }
  return -1;
}

bool NameIndex::isCurrent(const std::vector<Attribute>& attributes) const {
  return built && changes != nullptr && *changes == builtAtChange &&
         builtFor == attributes.data() && builtSize == attributes.size();
}

std::size_t NameIndex::slotOf(const std::vector<Attribute>& attributes, std::string_view name,
                              std::uint64_t hash) const {
  const std::size_t mask = slots.size() - 1;
  const std::uint32_t tag = tagOf(hash);
  std::size_t at = hash & mask;
  for (; slots[at].position >= 0; at = (at + 1) & mask) {
    if (slots[at].tag != tag) continue;
    ++lookupCounts.comparisons;
    if (attributes[static_cast<std::size_t>(slots[at].position)].name == name) break;
  }
  return at;
}

void NameIndex::rebuild(const std::vector<Attribute>& attributes) const {
  if (changes == nullptr) changes = std::make_unique<std::uint64_t>(0);
  slots.assign(slotCountFor(attributes.size()), Slot{});
  nextNamedAlike.assign(attributes.size(), -1);
  // From the last attribute to the first: a name's slot ends up holding its
  // first position, and each position links to the next one named alike.
  for (std::size_t k = attributes.size(); k-- > 0;) {
    const Attribute& attribute = attributes[k];
    attribute.nameChanges.countIn(changes.get());
    const std::uint64_t hash = hashOf(attribute.name);
    Slot& slot = slots[slotOf(attributes, attribute.name, hash)];
    nextNamedAlike[k] = slot.position;
    slot = Slot{tagOf(hash), static_cast<int>(k)};
  }
  lookupCounts.indexed += attributes.size();
  built = true;
  builtAtChange = *changes;
  builtFor = attributes.data();
  builtSize = attributes.size();
}

int NameIndex::find(const std::vector<Attribute>& attributes, std::string_view name) const {
  ++lookupCounts.lookups;
  if (scans(attributes)) return scan(attributes, name);
  if (!isCurrent(attributes)) {
    try {
      rebuild(attributes);
    } catch (const std::bad_alloc&) {
      // Without memory for the index the attributes are scanned instead.
      built = false;
      return scan(attributes, name);
    }
  }
  return slots[slotOf(attributes, name, hashOf(name))].position;
}

std::vector<int> NameIndex::findAll(const std::vector<Attribute>& attributes,
                                    std::string_view name) const {
  std::vector<int> positions;
  if (!scans(attributes)) {
    const int first = find(attributes, name);
    if (isCurrent(attributes)) {
      for (int k = first; k >= 0; k = nextNamedAlike[static_cast<std::size_t>(k)]) {
        positions.push_back(k);
      }
      return positions;
    }
  } else {
    ++lookupCounts.lookups;
  }
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    ++lookupCounts.comparisons;
    if (attributes[k].name == name) positions.push_back(static_cast<int>(k));
  }
  return positions;
}

}  // namespace minidb
