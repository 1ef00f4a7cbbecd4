#include "engine/Grouping.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/CellHash.h"
#include "engine/KeyColumn.h"
#include "engine/TupleRows.h"
#include "types/Interruption.h"
#include "types/Real.h"

namespace minidb {

namespace {

// Each row's group, numbered in order of the groups' first rows, and the
// first row of each group.
struct Groups {
  std::vector<int> groupOf;
  std::vector<int> firstRows;
  std::size_t count() const { return firstRows.size(); }
};

// A dictionary-coded column groups by its codes: a code's group is made
// when the code is first met.
Groups groupsByCode(const ColumnCells& cells, int rows) {
  Groups groups;
  groups.groupOf.resize(static_cast<std::size_t>(rows));
  std::vector<int> groupOfCode(cells.values().size(), -1);
  cells.forEachCode(static_cast<std::size_t>(rows), [&](std::size_t row, std::uint32_t code) {
    int& group = groupOfCode[code];
    if (group < 0) {
      group = static_cast<int>(groups.firstRows.size());
      groups.firstRows.push_back(static_cast<int>(row));
    }
    groups.groupOf[row] = group;
  });
  return groups;
}

// A short single-cell key is its own fingerprint: its bytes and its length,
// so that equal fingerprints mean equal keys and no cell is read again. Any
// other key's fingerprint is its hash with the top bit set, which calls for
// the cells to be compared.
constexpr std::uint64_t kLongKey = std::uint64_t{1} << 63;
constexpr std::size_t kShortKeyBytes = 7;

std::uint64_t packedCell(std::string_view cell) {
  std::uint64_t packed = static_cast<std::uint64_t>(cell.size()) << 56;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(cell[i])) << (8 * i);
  }
  return packed;
}

// Any other key groups by hashing its cells in place, in one pass over the
// rows that gives each row its group as it goes: a group is found through
// its fingerprint and, for a long key, its first row's cells. A NULL is a
// value of its own, equal to NULL only.
Groups groupsByHash(const std::vector<const Attribute*>& attributes, int rows) {
  const std::vector<KeyColumn> columns = keyColumnsOf(attributes, true);
  const auto count = static_cast<std::size_t>(rows);
  std::vector<std::uint64_t> hashes(count, 0);
  std::vector<std::uint64_t> fingerprints(count, 0);
  CellDigits digits;
  for (const KeyColumn& column : columns) {
    for (std::size_t row = 0; row < count; ++row) {
      checkInterruptEvery(row);
      const int at = static_cast<int>(row);
      if (columns.size() == 1 && !column.isNull(at)) {
        const std::string_view cell = column.textAt(at, digits);
        if (cell.size() <= kShortKeyBytes) {
          fingerprints[row] = packedCell(cell);
          hashes[row] = mixCellHash(0, fingerprints[row]);
          continue;
        }
      }
      hashes[row] = mixCellHash(hashes[row], column.hashAt(at));
      fingerprints[row] = hashes[row] | kLongKey;
    }
  }
  struct Slot {
    std::uint64_t fingerprint = 0;
    int group = -1;  // -1: free
  };
  std::vector<Slot> slots(1024);
  std::size_t mask = slots.size() - 1;
  Groups groups;
  groups.groupOf.resize(count);
  auto sameKey = [&](int first, int row) {
    for (const KeyColumn& column : columns) {
      if (!column.sameCell(first, column, row)) return false;
    }
    return true;
  };
  constexpr std::size_t kLookAhead = 16;
  for (std::size_t row = 0; row < count; ++row) {
    checkInterruptEvery(row);
    if (row + kLookAhead < count) __builtin_prefetch(&slots[hashes[row + kLookAhead] & mask]);
    const std::uint64_t fingerprint = fingerprints[row];
    std::size_t position = hashes[row] & mask;
    while (slots[position].group >= 0) {
      const Slot& slot = slots[position];
      if (slot.fingerprint == fingerprint &&
          ((fingerprint & kLongKey) == 0 ||
           sameKey(groups.firstRows[static_cast<std::size_t>(slot.group)],
                   static_cast<int>(row)))) {
        break;
      }
      position = (position + 1) & mask;
    }
    if (slots[position].group >= 0) {
      groups.groupOf[row] = slots[position].group;
      continue;
    }
    const int group = static_cast<int>(groups.firstRows.size());
    slots[position] = Slot{fingerprint, group};
    groups.firstRows.push_back(static_cast<int>(row));
    groups.groupOf[row] = group;
    // At most half the slots hold groups.
    if (2 * groups.firstRows.size() > slots.size()) {
      std::vector<Slot> grown(2 * slots.size());
      mask = grown.size() - 1;
      for (const Slot& slot : slots) {
        if (slot.group < 0) continue;
        const auto first =
            static_cast<std::size_t>(groups.firstRows[static_cast<std::size_t>(slot.group)]);
        std::size_t at = hashes[first] & mask;
        while (grown[at].group >= 0) at = (at + 1) & mask;
        grown[at] = slot;
      }
      slots = std::move(grown);
    }
  }
  return groups;
}

Groups groupsOf(const Relation& relation, const std::vector<int>& groupColumns) {
  const int rows = relation.getTupleCount();
  const std::vector<Attribute>& attributes = relation.attributeList();
  if (groupColumns.empty()) {
    Groups one;
    one.groupOf.assign(static_cast<std::size_t>(rows), 0);
    one.firstRows.push_back(0);
    return one;
  }
  if (groupColumns.size() == 1) {
    const ColumnCells& cells = attributes[static_cast<std::size_t>(groupColumns[0])].columnCells();
    if (cells.encoding() == CellEncoding::kDictionary && !cells.mayHoldNull() &&
        cells.size() == static_cast<std::size_t>(rows)) {
      return groupsByCode(cells, rows);
    }
  }
  std::vector<const Attribute*> columns;
  for (int column : groupColumns) columns.push_back(&attributes[static_cast<std::size_t>(column)]);
  return groupsByHash(columns, rows);
}

// Calls visit(row, value) for each row 0 .. rows - 1 whose cell is not
// missing, with its number: a dictionary-coded column's values are read
// once each.
template <typename Number, typename Read, typename Visit>
void forEachNumber(const Attribute& column, int rows, Read read, Visit visit) {
  const ColumnCells& cells = column.columnCells();
  const bool whole = cells.size() == static_cast<std::size_t>(rows);
  // Numbers held as numbers are read as they are.
  if (whole &&
      (cells.encoding() == CellEncoding::kInteger || cells.encoding() == CellEncoding::kReal)) {
    const bool integers = cells.encoding() == CellEncoding::kInteger;
    for (int row = 0; row < rows; ++row) {
      checkInterruptEvery(static_cast<std::size_t>(row));
      if (isMissing(column, row)) continue;
      const auto at = static_cast<std::size_t>(row);
      visit(row, integers ? static_cast<Number>(cells.integerAt(at))
                          : static_cast<Number>(cells.realAt(at)));
    }
    return;
  }
  if (whole && cells.encoding() == CellEncoding::kDictionary) {
    std::vector<Number> valueOfCode(cells.values().size());
    for (std::size_t code = 0; code < valueOfCode.size(); ++code) {
      valueOfCode[code] = read(cells.values().values[code]);
    }
    cells.forEachCode(static_cast<std::size_t>(rows), [&](std::size_t row, std::uint32_t code) {
      const int at = static_cast<int>(row);
      if (!isMissing(column, at)) visit(at, valueOfCode[code]);
    });
    return;
  }
  for (int row = 0; row < rows; ++row) {
    checkInterruptEvery(static_cast<std::size_t>(row));
    if (!isMissing(column, row)) visit(row, read(cellAt(column, row)));
  }
}

template <typename Visit>
void forEachInteger(const Attribute& column, int rows, Visit visit) {
  forEachNumber<std::int64_t>(column, rows, integerOf, visit);
}

template <typename Visit>
void forEachReal(const Attribute& column, int rows, Visit visit) {
  forEachNumber<double>(column, rows, realOf, visit);
}

// Appends one cell per group: `text(g)` where `present[g]`, missing
// elsewhere.
template <typename Text>
void appendPerGroup(Attribute& result, const std::vector<char>& present, Text text) {
  for (std::size_t group = 0; group < present.size(); ++group) {
    if (present[group] != 0) {
      result.addCell(text(group));
    } else {
      appendMissing(result, 1);
    }
  }
}

// One summary's column, or false when its sum leaves its type's range.
bool summarize(const Relation& relation, const Groups& groups, const SummaryColumn& request,
               Attribute& result) {
  const int rows = relation.getTupleCount();
  const std::size_t count = groups.count();
  const std::vector<int>& groupOf = groups.groupOf;
  if (request.summary == Summary::kCount) {
    std::vector<std::int64_t> tuples(count, 0);
    for (int row = 0; row < rows; ++row) ++tuples[static_cast<std::size_t>(groupOf[row])];
    for (std::int64_t n : tuples) result.addCell(std::to_string(n));
    return true;
  }
  const Attribute& column = relation.attributeList()[static_cast<std::size_t>(request.column)];
  std::vector<std::int64_t> values(count, 0);
  std::vector<char> present(count, 0);
  switch (request.summary) {
    case Summary::kCount:
    case Summary::kCountValues: {
      for (int row = 0; row < rows; ++row) {
        if (!isMissing(column, row)) ++values[static_cast<std::size_t>(groupOf[row])];
      }
      for (std::int64_t n : values) result.addCell(std::to_string(n));
      return true;
    }
    case Summary::kSum:
    case Summary::kAverage:
      if (request.kind == CellKind::kInteger && request.summary == Summary::kSum) {
        // Checked as it goes: once a sum leaves 64 bits the grouping fails.
        std::vector<std::int64_t> sums(count, 0);
        bool overflow = false;
        forEachInteger(column, rows, [&](int row, std::int64_t value) {
          const auto group = static_cast<std::size_t>(groupOf[static_cast<std::size_t>(row)]);
          overflow |= __builtin_add_overflow(sums[group], value, &sums[group]);
          present[group] = 1;
        });
        if (overflow) return false;
        appendPerGroup(result, present,
                       [&](std::size_t group) { return std::to_string(sums[group]); });
        return true;
      } else if (request.kind == CellKind::kInteger) {
        // The exact sum, in 128 bits, for one rounding of the quotient.
        std::vector<WideSum> sums(count, 0);
        forEachInteger(column, rows, [&](int row, std::int64_t value) {
          const auto group = static_cast<std::size_t>(groupOf[static_cast<std::size_t>(row)]);
          sums[group] += value;
          ++values[group];
          present[group] = 1;
        });
        appendPerGroup(result, present, [&](std::size_t group) {
          return realText(exactQuotient(sums[group], values[group]));
        });
        return true;
      } else {
        std::vector<double> sums(count, 0);
        forEachReal(column, rows, [&](int row, double value) {
          const auto group = static_cast<std::size_t>(groupOf[static_cast<std::size_t>(row)]);
          sums[group] += value;
          ++values[group];
          present[group] = 1;
        });
        for (double sum : sums) {
          if (!std::isfinite(sum)) return false;
        }
        appendPerGroup(result, present, [&](std::size_t group) {
          const double sum = sums[group];
          return realText(
              request.summary == Summary::kSum ? sum : sum / static_cast<double>(values[group]));
        });
        return true;
      }
    case Summary::kMinimum:
    case Summary::kMaximum: {
      // The row of each group's best cell so far, compared in place.
      std::vector<int> best(count, -1);
      const bool least = request.summary == Summary::kMinimum;
      auto keep = [&](int row, auto better) {
        int& held = best[static_cast<std::size_t>(groupOf[static_cast<std::size_t>(row)])];
        if (held < 0 || better(held)) held = row;
      };
      if (request.kind == CellKind::kInteger) {
        std::vector<std::int64_t> numbers(static_cast<std::size_t>(rows), 0);
        forEachInteger(column, rows, [&](int row, std::int64_t value) {
          numbers[static_cast<std::size_t>(row)] = value;
          keep(row, [&](int held) {
            return least ? value < numbers[static_cast<std::size_t>(held)]
                         : value > numbers[static_cast<std::size_t>(held)];
          });
        });
      } else if (request.kind == CellKind::kReal) {
        std::vector<double> numbers(static_cast<std::size_t>(rows), 0);
        forEachReal(column, rows, [&](int row, double value) {
          numbers[static_cast<std::size_t>(row)] = value;
          keep(row, [&](int held) {
            return least ? value < numbers[static_cast<std::size_t>(held)]
                         : value > numbers[static_cast<std::size_t>(held)];
          });
        });
      } else {
        for (int row = 0; row < rows; ++row) {
          checkInterruptEvery(static_cast<std::size_t>(row));
          if (isMissing(column, row)) continue;
          const std::string_view cell = cellAt(column, row);
          keep(row, [&](int held) {
            const int order = cell.compare(cellAt(column, held));
            return least ? order < 0 : order > 0;
          });
        }
      }
      for (std::size_t group = 0; group < count; ++group) present[group] = best[group] >= 0;
      appendPerGroup(result, present,
                     [&](std::size_t group) { return std::string(cellAt(column, best[group])); });
      return true;
    }
  }
  return true;
}

}  // namespace

double exactQuotient(WideSum sum, std::int64_t count) {
  const bool negative = sum < 0;
  WideMagnitude magnitude = negative ? -static_cast<WideMagnitude>(sum) : sum;
  const auto divisor = static_cast<WideMagnitude>(count);
  // Scaled up until the quotient has at least 55 bits, so that with the
  // remainder's trace as its last bit, converting it rounds as the exact
  // quotient would round. Sums here stay below 2^95 and counts below 2^31,
  // so the scaled sum fits.
  int shift = 0;
  constexpr WideMagnitude kEnough = static_cast<WideMagnitude>(1) << 55;
  while (magnitude != 0 && magnitude / divisor < kEnough && shift < 200) {
    magnitude <<= 1;
    ++shift;
  }
  const WideMagnitude quotient = magnitude / divisor;
  const bool inexact = magnitude % divisor != 0;
  const double rounded = static_cast<double>((quotient << 1) | (inexact ? 1 : 0));
  const double value = std::ldexp(rounded, -shift - 1);
  return negative ? -value : value;
}

AlgebraResult groupedBy(const Relation& relation, const std::vector<int>& groupColumns,
                        const std::vector<SummaryColumn>& summaries) {
  const Groups groups = groupsOf(relation, groupColumns);
  std::vector<Attribute> columns;
  for (int position : groupColumns) {
    checkInterrupt();
    const Attribute& column = relation.attributeList()[static_cast<std::size_t>(position)];
    Attribute gathered = emptyColumnLike(column);
    gathered.setKey(false);
    gathered.addCells(column, groups.firstRows);
    columns.push_back(std::move(gathered));
  }
  for (std::size_t k = 0; k < summaries.size(); ++k) {
    checkInterrupt();
    Attribute column(summaries[k].name, summaries[k].type, false);
    if (!summarize(relation, groups, summaries[k], column)) {
      AlgebraResult refused(Refusal::kSumOutOfRange);
      refused.part = static_cast<int>(k);
      return refused;
    }
    columns.push_back(std::move(column));
  }
  return Relation(relation.getTableName(), std::move(columns));
}

}  // namespace minidb
