#include "engine/Ordering.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string_view>
#include <utility>

#include "engine/TupleRows.h"
#include "types/Interruption.h"

namespace minidb {

namespace {

// One attribute of the sort key, readied for comparing rows: numbers read
// once per row, or a dictionary code's rank among the dictionary's values,
// or text compared in place. Missing cells rank after every value.
class KeyColumn {
 public:
  KeyColumn(const Attribute& column, const SortColumn& sortColumn, int rows)
      : source(column), descending(sortColumn.descending) {
    const ColumnCells& cells = column.columnCells();
    const auto count = static_cast<std::size_t>(rows);
    missing.assign(count, 0);
    for (int row = 0; row < rows; ++row)
      missing[static_cast<std::size_t>(row)] = isMissing(column, row);
    if (sortColumn.kind == CellKind::kInteger) {
      form = Form::kInteger;
      integers.resize(count);
      const bool held = cells.encoding() == CellEncoding::kInteger && cells.size() == count;
      for (std::size_t row = 0; row < count; ++row) {
        checkInterruptEvery(row);
        integers[row] =
            held ? cells.integerAt(row) : integerOf(cellAt(column, static_cast<int>(row)));
      }
    } else if (sortColumn.kind == CellKind::kReal) {
      form = Form::kReal;
      reals.resize(count);
      const bool held = cells.encoding() == CellEncoding::kReal && cells.size() == count;
      for (std::size_t row = 0; row < count; ++row) {
        checkInterruptEvery(row);
        reals[row] = held ? cells.realAt(row) : realOf(cellAt(column, static_cast<int>(row)));
      }
    } else if (cells.encoding() == CellEncoding::kDictionary && cells.size() == count) {
      form = Form::kRank;
      const Dictionary& dictionary = cells.values();
      std::vector<std::uint32_t> codes(dictionary.size());
      std::iota(codes.begin(), codes.end(), 0U);
      std::sort(codes.begin(), codes.end(), [&](std::uint32_t a, std::uint32_t b) {
        return dictionary.values[a] < dictionary.values[b];
      });
      std::vector<std::uint32_t> rankOfCode(dictionary.size());
      for (std::size_t rank = 0; rank < codes.size(); ++rank) {
        rankOfCode[codes[rank]] = static_cast<std::uint32_t>(rank);
      }
      ranks.resize(count);
      cells.forEachCode(
          count, [&](std::size_t row, std::uint32_t code) { ranks[row] = rankOfCode[code]; });
    }
  }

  // Whether the column reads as one number per row (an integer, or a rank),
  // which a sort on it alone can carry beside each row.
  bool numeric() const { return form == Form::kInteger || form == Form::kRank; }
  std::int64_t numberAt(std::size_t row) const {
    return form == Form::kInteger ? integers[row] : static_cast<std::int64_t>(ranks[row]);
  }
  bool missingAt(std::size_t row) const { return missing[row] != 0; }
  bool isDescending() const { return descending; }

  // Below, equal or above 0 as row a sorts before, with or after row b.
  int compare(int a, int b) const {
    const auto left = static_cast<std::size_t>(a);
    const auto right = static_cast<std::size_t>(b);
    if (missing[left] != missing[right]) {
      // A missing cell comes last ascending and first descending.
      return descending ? (missing[left] ? -1 : 1) : (missing[left] ? 1 : -1);
    }
    if (missing[left]) return 0;
    int order = 0;
    switch (form) {
      case Form::kInteger:
        order = integers[left] < integers[right] ? -1 : (integers[left] > integers[right] ? 1 : 0);
        break;
      case Form::kReal:
        order = reals[left] < reals[right] ? -1 : (reals[left] > reals[right] ? 1 : 0);
        break;
      case Form::kRank:
        order = ranks[left] < ranks[right] ? -1 : (ranks[left] > ranks[right] ? 1 : 0);
        break;
      case Form::kText:
        order = cellAt(source, a).compare(cellAt(source, b));
        break;
    }
    return descending ? -order : order;
  }

 private:
  enum class Form { kInteger, kReal, kRank, kText };
  const Attribute& source;
  bool descending;
  Form form = Form::kText;
  std::vector<char> missing;
  std::vector<std::int64_t> integers;
  std::vector<double> reals;
  std::vector<std::uint32_t> ranks;
};

// Sorts `entries` on their numbers, then rows, keeping the first `keep`.
struct Entry {
  std::int64_t number;
  int row;
};

template <typename Before>
void sortEntries(std::vector<Entry>& entries, std::size_t keep, Before before) {
  if (keep < entries.size()) {
    std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(keep),
                      entries.end(), before);
    entries.resize(keep);
  } else {
    std::sort(entries.begin(), entries.end(), before);
  }
}

// A sort on one number column alone: each row's number beside it, so that
// comparing reads neither the column nor the row; missing cells, in row
// order, after the values ascending and before them descending.
std::vector<int> sortedOnNumbers(const KeyColumn& column, int rows, std::size_t keep) {
  std::vector<Entry> entries;
  std::vector<int> missing;
  entries.reserve(static_cast<std::size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    const auto at = static_cast<std::size_t>(row);
    if (column.missingAt(at)) {
      missing.push_back(row);
    } else {
      entries.push_back(Entry{column.numberAt(at), row});
    }
  }
  std::vector<int> order;
  order.reserve(std::min(keep, static_cast<std::size_t>(rows)));
  const bool descending = column.isDescending();
  if (descending)
    order.insert(order.end(), missing.begin(),
                 missing.begin() + static_cast<std::ptrdiff_t>(std::min(keep, missing.size())));
  const std::size_t wanted = keep - order.size();
  std::size_t steps = 0;
  if (descending) {
    sortEntries(entries, wanted, [&](const Entry& a, const Entry& b) {
      checkInterruptEvery(++steps);
      return a.number != b.number ? a.number > b.number : a.row < b.row;
    });
  } else {
    sortEntries(entries, wanted, [&](const Entry& a, const Entry& b) {
      checkInterruptEvery(++steps);
      return a.number != b.number ? a.number < b.number : a.row < b.row;
    });
  }
  for (const Entry& entry : entries) order.push_back(entry.row);
  for (std::size_t k = 0; !descending && k < missing.size() && order.size() < keep; ++k) {
    order.push_back(missing[k]);
  }
  return order;
}

// The rows of `relation` in sorted order, the first `keep` of them.
std::vector<int> sortedRows(const Relation& relation, const std::vector<SortColumn>& key,
                            std::size_t keep) {
  const int rows = relation.getTupleCount();
  std::vector<KeyColumn> columns;
  columns.reserve(key.size());
  for (const SortColumn& sortColumn : key) {
    columns.emplace_back(relation.attributeList()[static_cast<std::size_t>(sortColumn.column)],
                         sortColumn, rows);
  }
  if (columns.size() == 1 && columns.front().numeric()) {
    return sortedOnNumbers(columns.front(), rows, keep);
  }
  std::size_t comparisons = 0;
  // Rows equal on the key keep their order: the row number decides last,
  // which makes the order total and any sort stable.
  auto before = [&](int a, int b) {
    checkInterruptEvery(++comparisons);
    for (const KeyColumn& column : columns) {
      const int order = column.compare(a, b);
      if (order != 0) return order < 0;
    }
    return a < b;
  };
  std::vector<int> order(static_cast<std::size_t>(rows));
  std::iota(order.begin(), order.end(), 0);
  if (keep < order.size()) {
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(),
                      before);
    order.resize(keep);
  } else {
    std::sort(order.begin(), order.end(), before);
  }
  return order;
}

}  // namespace

AlgebraResult orderedBy(const Relation& relation, const std::vector<SortColumn>& key,
                        std::int64_t limit) {
  const auto rows = static_cast<std::size_t>(relation.getTupleCount());
  const std::size_t keep = limit < 0 || static_cast<std::uint64_t>(limit) > rows
                               ? rows
                               : static_cast<std::size_t>(limit);
  const std::vector<int> order = sortedRows(relation, key, keep);
  std::vector<Attribute> columns = emptyColumnsLike(relation);
  appendRows(columns, relation, order);
  return Relation(relation.getTableName(), std::move(columns));
}

AlgebraResult firstTuples(const Relation& relation, std::int64_t limit) {
  const int rows = relation.getTupleCount();
  const int keep = limit < rows ? static_cast<int>(limit) : rows;
  std::vector<int> first(static_cast<std::size_t>(keep));
  std::iota(first.begin(), first.end(), 0);
  return pickRows(relation.getTableName(), relation, first);
}

}  // namespace minidb
