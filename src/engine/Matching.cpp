/*
 * Combines two relations by matching tuples on key attributes: outer joins, semijoins, division
 * and equijoins. Matching goes through a GroupIndex built over the right input or the divisor and
 * probed with the rows of the other; its outcome is lists of row numbers, from which the result is
 * then gathered column by column. The index does not decide about missing keys for the joins,
 * which drop such rows themselves through hasMissingKey. Every operation also adds to a tally of
 * tuples handled, kept per thread.
 */
#include "engine/Matching.h"

#include <climits>
#include <cstddef>
#include <string>
#include <utility>

#include "engine/CellKind.h"
#include "engine/GroupIndex.h"
#include "engine/JoinLayout.h"
#include "engine/TupleRows.h"
#include "types/Interruption.h"

namespace minidb {

namespace {

// Each thread counts its own work, so no locking is needed, but a reading covers only joins run on
// the calling thread. Nothing here resets it: the cost of one operation is the difference between
// two readings.
thread_local std::uint64_t examinedTuples = 0;

// Joining 100 tuples with 50 into 30 adds 180. It is called once the row lists are final, so an
// operation refused before that adds nothing.
void countExamined(std::size_t left, std::size_t right, std::size_t result) {
  examinedTuples += left + right + result;
}

// Whether a key cell of row `row` is missing: such a row matches nothing.
bool hasMissingKey(const std::vector<const Attribute*>& key, int row) {
  // One missing cell is enough to rule the row out; an empty key has none, so its rows stay.
  for (const Attribute* column : key) {
    if (isMissing(*column, row)) return true;
  }
  return false;
}

// The cells of `source` at `rows`, a missing cell where a row is -1.
void appendRowsOrMissing(Attribute& result, const Attribute& source, const std::vector<int>& rows) {
  // Works in alternating runs so that cells are copied in batches: rows {4, 7, -1, -1, 2} become a
  // copy of 4 and 7, two missing cells, then a copy of 2.
  std::vector<int> run;
  std::size_t at = 0;
  while (at < rows.size()) {
    checkInterruptEvery(at);
    run.clear();
    while (at < rows.size() && rows[at] >= 0) run.push_back(rows[at++]);
    if (!run.empty()) result.addCells(source, run);
    int padded = 0;
    while (at < rows.size() && rows[at] < 0) ++padded, ++at;
    if (padded > 0) appendMissing(result, padded);
  }
}

// A value unique in its input may turn up in several result tuples, or be padded as missing, so
// the result column cannot stay marked as a key.
Attribute unkeyedLike(const Attribute& column) {
  Attribute result = emptyColumnLike(column);
  result.setKey(false);
  return result;
}

}  // namespace

std::uint64_t tuplesExaminedByJoins() { return examinedTuples; }

// Result tuples come in two blocks: first the matched pairs and kept left tuples in the left's
// order, then the unmatched right tuples. Every column must be filled in that same order, or cells
// of different tuples would end up side by side.
AlgebraResult outerJoinOf(const Relation& left, const Relation& right, OuterSide side) {
  const JoinLayout shared = layoutOf(left, right);
  const int leftCount = left.getTupleCount();
  const int rightCount = right.getTupleCount();
  const GroupIndex index(shared.rightKey, rightCount, rightCount);
  std::vector<int> pairLeft;
  std::vector<int> pairRight;
  if (!index.matchRows(shared.leftKey, leftCount, pairLeft, pairRight)) {
    return Refusal::kTooManyTuples;
  }
  // kBoth turns on both flags; each one-sided join turns off the other's.
  const bool keepLeft = side != OuterSide::kRight;
  const bool keepRight = side != OuterSide::kLeft;
  // The joined tuples in the left's order, an unmatched left tuple in its
  // place with -1 for its right partner.
  std::vector<int> outLeft;
  std::vector<int> outRight;
  std::vector<char> rightMatched(static_cast<std::size_t>(rightCount), 0);
  std::size_t pair = 0;
  // Walks the left rows and the pairs together, which relies on the pairs being sorted by left
  // row. With 3 left rows, pairLeft {0, 0, 2} and pairRight {3, 5, 1}, a left join yields outLeft
  // {0, 0, 1, 2} and outRight {3, 5, -1, 1}.
  for (int row = 0; row < leftCount; ++row) {
    checkInterruptEvery(static_cast<std::size_t>(row));
    const bool missingKey = hasMissingKey(shared.leftKey, row);
    bool matched = false;
    for (; pair < pairLeft.size() && pairLeft[pair] == row; ++pair) {
      // Pairs of a row with a missing key are stepped over, not left standing: otherwise `pair`
      // would stick at this row and all later rows would look unmatched. The row then counts as
      // unmatched itself.
      if (missingKey) continue;
      matched = true;
      outLeft.push_back(row);
      outRight.push_back(pairRight[pair]);
      rightMatched[static_cast<std::size_t>(pairRight[pair])] = 1;
    }
    if (!matched && keepLeft) {
      outLeft.push_back(row);
      outRight.push_back(-1);
    }
  }
  std::vector<int> unmatchedRight;
  if (keepRight) {
    // A right row whose only pairs were stepped over above was never marked, so it is kept here
    // too.
    for (int row = 0; row < rightCount; ++row) {
      if (rightMatched[static_cast<std::size_t>(row)] == 0) unmatchedRight.push_back(row);
    }
  }
  // Tuples are numbered by int, and two lists that each fit may not fit together. The check also
  // keeps the narrowing cast of the padding count below in range.
  if (outLeft.size() + unmatchedRight.size() > static_cast<std::size_t>(INT_MAX)) {
    return Refusal::kTooManyTuples;
  }
  countExamined(static_cast<std::size_t>(leftCount), static_cast<std::size_t>(rightCount),
                outLeft.size() + unmatchedRight.size());

  std::vector<Attribute> columns;
  for (std::size_t k = 0; k < left.attributeList().size(); ++k) {
    checkInterrupt();
    const Attribute& column = left.attributeList()[k];
    Attribute result = unkeyedLike(column);
    // outLeft never holds -1, so the cells can be copied without looking for padding.
    result.addCells(column, outLeft);
    // An unmatched right tuple has no left cells, but a shared attribute can still take its value
    // from the right partner; the left's other attributes are missing.
    if (const Attribute* partner = shared.partnerOf[k]) {
      result.addCells(*partner, unmatchedRight);
    } else {
      appendMissing(result, static_cast<int>(unmatchedRight.size()));
    }
    columns.push_back(std::move(result));
  }
  for (const Attribute* column : shared.rightOthers) {
    checkInterrupt();
    Attribute result = unkeyedLike(*column);
    appendRowsOrMissing(result, *column, outRight);
    result.addCells(*column, unmatchedRight);
    columns.push_back(std::move(result));
  }
  Relation joined(left.getTableName(), std::move(columns));
  // Only a padded left tuple and a padded right one can come out equal.
  if (side == OuterSide::kBoth) return withoutDuplicates(joined);
  return joined;
}

// With `matching` keeps the left tuples that have a partner, without it those that have none. A
// tuple with a missing key counts as having none, so it survives only in the second case.
AlgebraResult semijoinOf(const Relation& left, const Relation& right, bool matching) {
  const JoinLayout shared = layoutOf(left, right);
  const int leftCount = left.getTupleCount();
  const int rightCount = right.getTupleCount();
  std::vector<int> kept;
  if (shared.leftKey.empty()) {
    // With no shared name every left tuple pairs with every right one, so all that matters is
    // whether the right holds a tuple: an empty right keeps all of the left when `matching` is
    // false, and nothing when it is true.
    if ((rightCount > 0) == matching) {
      for (int row = 0; row < leftCount; ++row) kept.push_back(row);
    }
  } else {
    const GroupIndex index(shared.rightKey, rightCount, rightCount);
    // One partner settles the question, so the pairs are never listed and their number cannot
    // overflow.
    const std::vector<int> firstMatch = index.firstMatchOfEachRow(shared.leftKey, leftCount);
    for (int row = 0; row < leftCount; ++row) {
      const bool found =
          firstMatch[static_cast<std::size_t>(row)] >= 0 && !hasMissingKey(shared.leftKey, row);
      if (found == matching) kept.push_back(row);
    }
  }
  countExamined(static_cast<std::size_t>(leftCount), static_cast<std::size_t>(rightCount),
                kept.size());
  return pickRows(left.getTableName(), left, kept);
}

// Keeps the candidates that occur with every divisor tuple, by counting. For a dividend (a,1),
// (a,2), (b,1) and a divisor (1), (2), a has 2 partners and b has 1, against 2 distinct divisor
// tuples, so only a is kept.
AlgebraResult quotientOf(const Relation& dividend, const Relation& divisor) {
  const int rows = dividend.getTupleCount();
  const int divisorRows = divisor.getTupleCount();
  // The dividend's attributes split into those of the quotient and those
  // the divisor names, the latter in the divisor's order.
  std::vector<const Attribute*> quotientColumns;
  // Slots follow the divisor's order so that the probe's columns line up by position with those of
  // divisorIndex. A slot still null afterwards is a divisor attribute the dividend lacks.
  std::vector<const Attribute*> divisorPart(divisor.attributeList().size(), nullptr);
  for (const Attribute& column : dividend.attributeList()) {
    const int position = divisor.findAttributePosition(column.getName());
    if (position < 0) {
      quotientColumns.push_back(&column);
    } else {
      divisorPart[static_cast<std::size_t>(position)] = &column;
    }
  }
  std::vector<const Attribute*> divisorColumns;
  for (const Attribute& column : divisor.attributeList()) divisorColumns.push_back(&column);
  for (const Attribute* column : divisorPart) {
    if (column == nullptr) return Refusal::kNotUnionCompatible;
  }
  if (quotientColumns.empty()) return Refusal::kNotUnionCompatible;

  // Each distinct divisor tuple by its number, and for each dividend tuple
  // the number of the divisor tuple it carries, or -1.
  const GroupIndex divisorIndex(divisorColumns, divisorRows, divisorRows);
  // Counts distinct tuples, not rows: a divisor 1, 1, 2 asks for 2 partners, since asking for 3
  // would rule out every candidate. An empty divisor asks for 0 and so keeps them all.
  const std::size_t distinctDivisors = divisorIndex.firstRowOfEachGroup().size();
  const std::vector<int> carried = divisorIndex.firstMatchOfEachRow(divisorPart, rows);
  // The candidates t, by their first appearance, and how many distinct
  // divisor tuples each comes with (a set holds each pair once).
  const GroupIndex candidates(quotientColumns, rows);
  const std::vector<int> candidateOf = candidates.groupOfEachRow();
  const std::vector<int> firstRows = candidates.firstRowOfEachGroup();
  std::vector<std::size_t> partners(firstRows.size(), 0);
  for (int row = 0; row < rows; ++row) {
    checkInterruptEvery(static_cast<std::size_t>(row));
    if (carried[static_cast<std::size_t>(row)] >= 0) {
      ++partners[static_cast<std::size_t>(candidateOf[static_cast<std::size_t>(row)])];
    }
  }
  std::vector<int> kept;
  for (std::size_t candidate = 0; candidate < firstRows.size(); ++candidate) {
    // A candidate is represented by its first row, so it appears once, in order of first
    // appearance.
    if (partners[candidate] == distinctDivisors) kept.push_back(firstRows[candidate]);
  }
  countExamined(static_cast<std::size_t>(rows), static_cast<std::size_t>(divisorRows), kept.size());
  std::vector<Attribute> columns;
  for (const Attribute* column : quotientColumns) {
    checkInterrupt();
    Attribute result = unkeyedLike(*column);
    result.addCells(*column, kept);
    columns.push_back(std::move(result));
  }
  return Relation(dividend.getTableName(), std::move(columns));
}

// The caller chooses the keys, and leftKey[k] is matched with rightKey[k], whatever their names.
// The result holds all left attributes and then all right ones, so both key columns stay.
AlgebraResult equijoinOf(const Relation& left, const Relation& right,
                         const std::vector<const Attribute*>& leftKey,
                         const std::vector<const Attribute*>& rightKey) {
  const int leftCount = left.getTupleCount();
  const int rightCount = right.getTupleCount();
  const GroupIndex index(rightKey, rightCount, rightCount);
  std::vector<int> pairLeft;
  std::vector<int> pairRight;
  if (!index.matchRows(leftKey, leftCount, pairLeft, pairRight)) return Refusal::kTooManyTuples;
  // A missing key cell matches nothing, not even another missing one.
  std::size_t kept = 0;
  // Closes the gaps in place: `kept` never passes `pair`, so nothing is overwritten before it is
  // read. If row 1 has a missing key, pairLeft {0, 1, 2} becomes {0, 2}.
  for (std::size_t pair = 0; pair < pairLeft.size(); ++pair) {
    if (hasMissingKey(leftKey, pairLeft[pair])) continue;
    pairLeft[kept] = pairLeft[pair];
    pairRight[kept++] = pairRight[pair];
  }
  // Cuts off the stale tail of both lists; they must stay equally long, as entry i of each
  // describes the same result tuple.
  pairLeft.resize(kept);
  pairRight.resize(kept);
  countExamined(static_cast<std::size_t>(leftCount), static_cast<std::size_t>(rightCount), kept);
  std::vector<Attribute> columns;
  for (const Attribute& column : left.attributeList()) {
    checkInterrupt();
    Attribute result = unkeyedLike(column);
    result.addCells(column, pairLeft);
    columns.push_back(std::move(result));
  }
  for (const Attribute& column : right.attributeList()) {
    checkInterrupt();
    Attribute result = unkeyedLike(column);
    result.addCells(column, pairRight);
    columns.push_back(std::move(result));
  }
  return Relation(left.getTableName(), std::move(columns));
}

}  // namespace minidb
