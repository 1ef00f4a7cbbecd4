// The parse records: their placeholders, setters, getters and value
// semantics.
#include "interpreter/ParseRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

namespace minidb {
namespace {

// Records are plain values, held in sequences: default-constructed, copied
// and moved, with no virtual operations.
template <typename... Records>
constexpr bool arePlainValues() {
  // The fold joins the five tests with && over the whole pack, so one failing record makes the
  // result false. The move must be noexcept because std::vector otherwise copies copyable elements
  // when it grows.
  return ((std::is_default_constructible_v<Records> && std::is_copy_constructible_v<Records> &&
           std::is_copy_assignable_v<Records> && std::is_nothrow_move_constructible_v<Records> &&
           !std::is_polymorphic_v<Records>)&&...);
}
// Checked while compiling: a record that gains a virtual function or loses a copy operation stops
// the build. The message does not say which record failed.
static_assert(arePlainValues<PRelation, PAttribute, POperand, POp, PComparison, PSelection,
                             PProjection, PRenaming, PUnion, PDifference, PProduct, PExpression>());

// A default-constructed relation, operand or operator reads "~", but an expression reads "", so
// code that looks for unset text cannot use one test for both. A constructor argument replaces
// either start value.
TEST(ParseRecords, TextsStartAsThePlaceholderAndExpressionsEmpty) {
  EXPECT_EQ(PRelation().getName(), "~");
  EXPECT_EQ(PRelation("Dogs").getName(), "Dogs");
  EXPECT_EQ(POperand().getPOperand(), "~");
  EXPECT_EQ(POp().getPOp(), "~");
  EXPECT_EQ(PExpression().getPExpression(), "");
  EXPECT_EQ(PExpression("x").getPExpression(), "x");
}

// Sets `first` on a fresh record, copies it, sets `second` on the copy, and
// returns what the record and then the copy read.
template <typename Record>
std::pair<std::string, std::string> setThenCopy(void (Record::*set)(std::string),
                                                std::string (Record::*get)() const,
                                                const std::string& first,
                                                const std::string& second) {
  Record record;
  (record.*set)(first);
  // The copy has to be taken between the two sets: it starts with `first`, and only the later set
  // can tell it apart from the record.
  Record copy = record;
  (copy.*set)(second);
  // Both are read after the copy has changed. If they shared their text, "Dogs" then "Cats" would
  // come back as Cats twice.
  return {(record.*get)(), (copy.*get)()};
}

// The second values are chosen to catch wrong setters: "" must be stored as it is and not turn
// back into "~", and "r1x" after "r1" would read r1r1x if the setter appended.
TEST(ParseRecords, SettersReplaceTheTextAndCopiesAreIndependent) {
  const struct {
    const char* record;
    std::string first;
    std::string second;
    // A plain function pointer gives records of different types one table; the lambdas convert to
    // it because they capture nothing.
    std::pair<std::string, std::string> (*run)(const std::string&, const std::string&);
  } cases[] = {
      {"PRelation", "Dogs", "Cats",
       [](const std::string& first, const std::string& second) {
         return setThenCopy(&PRelation::setPRelation, &PRelation::getName, first, second);
       }},
      {"POperand", "name", "",
       [](const std::string& first, const std::string& second) {
         return setThenCopy(&POperand::setPOperand, &POperand::getPOperand, first, second);
       }},
      {"POp", "=", "<",
       [](const std::string& first, const std::string& second) {
         return setThenCopy(&POp::setPOp, &POp::getPOp, first, second);
       }},
      {"PExpression", "r1", "r1x",
       [](const std::string& first, const std::string& second) {
         return setThenCopy(&PExpression::setPExpression, &PExpression::getPExpression, first,
                            second);
       }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.run(c.first, c.second), std::make_pair(c.first, c.second)) << c.record;
  }
}

}  // namespace
}  // namespace minidb
