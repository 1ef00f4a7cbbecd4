// The hash the tuple indexes build a tuple's hash from, one cell at a time:
// the engine's duplicate and join indexes and the database's key index. Equal
// cells in the same order give equal hashes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace minidb {

// `hash` with a cell's own hash, `cellHash`, mixed in. The finaliser of
// splitmix64 spreads every bit of the combination into every bit of the
// result, so that the low bits used as a slot position are well spread.
inline std::uint64_t mixCellHash(std::uint64_t hash, std::uint64_t cellHash) {
  std::uint64_t value = hash ^ cellHash;
  value ^= value >> 30;
  value *= 0xbf58476d1ce4e5b9ULL;
  value ^= value >> 27;
  value *= 0x94d049bb133111ebULL;
  return (value ^ (value >> 31)) + 0x9e3779b97f4a7c15ULL;
}

// `hash` with `cell` mixed in.
inline std::uint64_t mixCell(std::uint64_t hash, std::string_view cell) {
  return mixCellHash(hash, std::hash<std::string_view>{}(cell));
}

}  // namespace minidb
