/*
 * Checks the LIKE matcher and the shortcut that turns some patterns into a prefix comparison.
 * Tables of text, pattern and expected answer go through likeMatches, first for the wildcards,
 * then for characters of several bytes and for bytes that are not valid UTF-8. A second test uses
 * texts of 100000 characters, where a slow way of matching would show. The last one ties the two
 * functions together: where likePrefix gives a prefix, starting with it has to mean the same as
 * matching the pattern.
 */
#include "types/Like.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace minidb {
namespace {

TEST(LikeTest, Matches) {
  struct Case {
    std::string text;
    std::string pattern;
    bool matches;
  };
  // A pattern has to cover the whole text: "ab" does not match "abc", but "a%" does. Each _ takes
  // exactly one character and % takes any number, none included, so "_%_%_" needs at least three
  // characters and "_%_%_%_" fails on "abc". In the same way "mississippi" has four s, which is
  // enough for "%s%s%s%s%" but not for five.
  const std::vector<Case> cases = {
      {"", "", true},
      {"a", "", false},
      {"", "%", true},
      {"", "%%", true},
      {"", "_", false},
      {"abc", "abc", true},
      {"abc", "ABC", false},
      {"Abc", "a%", false},
      {"abc", "ab", false},
      {"ab", "abc", false},
      {"abc", "a%", true},
      {"abc", "%c", true},
      {"abc", "%b%", true},
      {"abc", "%%%", true},
      {"abc", "a%%c", true},
      {"abc", "a_c", true},
      {"abc", "a__c", false},
      {"abc", "___", true},
      {"abc", "____", false},
      {"abc", "%___", true},
      {"abc", "_%_%_", true},
      {"abc", "_%_%_%_", false},
      {"ab", "a%b%", true},
      {"aXbXc", "a%b%c", true},
      {"acb", "a%b%c", false},
      {"mississippi", "%iss%ppi", true},
      {"mississippi", "m%issip%", true},
      {"mississippi", "%sip_i", true},
      {"mississippi", "%ssp%", false},
      {"mississippi", "%s%s%s%s%", true},
      {"mississippi", "%s%s%s%s%s%", false},
      // No escape character: every character but % and _ stands for itself.
      {"a.c", "a.c", true},
      {"abc", "a.c", false},
      {"a*c", "a*c", true},
      {"\\abc", "\\%", true},
      {"%", "\\%", false},
      {"[a]", "[a]", true},
      {"a", "[a]", false},
      // _ is one character, whatever its bytes.
      {"\xc3\xa9", "_", true},
      {"\xc3\xa9", "__", false},
      {"na\xc3\xafve", "na_ve", true},
      {"na\xc3\xafve", "na__ve", false},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "_\xe6\x9c\xac_", true},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "%\xe8\xaa\x9e", true},
      {"\xf0\x9f\x98\x80", "_", true},
      {"\xf0\x9f\x98\x80x", "_x", true},
      {"\xf0\x9f\x98\x80", "__", false},
      {"a\xc3\xa9", "%\xc3\xa9", true},
      {"A\xc3\xa9", "a%", false},
      // A byte that begins no valid sequence is a character of its own, in
      // the text and in the pattern.
      {"\xff", "_", true},
      {"\xff\xfe", "_", false},
      {"\xff\xfe", "__", true},
      {"\xc3", "_", true},
      {"\xc3(", "\xc3_", true},
      {"\xc3\xa9", "\xc3_", false},
      {"\xc3\xa9", "\xc3%", false},
      {"\xc3\xa9", "%\xa9", false},
      {"\xe0\xa0", "__", true},            // a sequence cut short: two bytes
      {"\xe0\xa0\x80", "_", true},         // U+0800
      {"\xed\xa0\x80", "___", true},       // a surrogate: three bytes
      {"\xc0\xaf", "__", true},            // an overlong form: two bytes
      {"\xf4\x90\x80\x80", "____", true},  // beyond U+10FFFF: four bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(likeMatches(c.text, c.pattern), c.matches) << c.text << " LIKE " << c.pattern;
  }
}

// No time is measured here. A matcher that tried every way to share out the text among the percent
// signs would need so many steps on 100000 letters that the test would hardly end.
TEST(LikeTest, ManyPercentSignsOverALongTextTakeLinearTime) {
  const std::string as(100000, 'a');
  EXPECT_FALSE(likeMatches(as, "%a%a%a%a%b"));
  EXPECT_TRUE(likeMatches(as + "b", "%a%a%a%a%b"));
  EXPECT_TRUE(likeMatches(as, "%a%a%a%a%a"));
  EXPECT_FALSE(likeMatches(as, "%a%a%a%a%_b%"));
  std::string accents;
  for (int i = 0; i < 100000; ++i) accents += "\xc3\xa9";
  // The last two characters match: the literal takes one and _ the other. The _ has to take both
  // bytes of its character, or the match would not end where the text ends.
  EXPECT_TRUE(likeMatches(accents, "%\xc3\xa9_"));
  EXPECT_FALSE(likeMatches(accents, "%\xc3\xa9_e"));
}

TEST(LikeTest, PlainPrefixes) {
  struct Case {
    std::string pattern;
    std::optional<std::string> prefix;
  };
  // A prefix exists when plain text is followed by nothing but percent signs. "abc" has none
  // because it matches one text only, not all that begin with it. For "%" the prefix is present
  // but empty, which differs from having none.
  const std::vector<Case> cases = {
      {"abc%", "abc"},           {"abc%%", "abc"},        {"%", ""},
      {"\xc3\xa9%", "\xc3\xa9"}, {"abc", std::nullopt},   {"", std::nullopt},
      {"a_c%", std::nullopt},    {"abc%_", std::nullopt}, {"%abc", std::nullopt},
      {"ab%c%", std::nullopt},   {"\xc3%", std::nullopt},  // could begin a longer character of the
                                                           // text
  };
  // Against "abc%" these are texts too short, equal, longer, and with the prefix in the wrong
  // place.
  const std::vector<std::string> texts = {"", "ab", "abc", "abcd", "xabc", "\xc3\xa9t\xc3\xa9"};
  for (const Case& c : cases) {
    const std::optional<std::string_view> prefix = likePrefix(c.pattern);
    EXPECT_EQ(prefix.has_value(), c.prefix.has_value()) << c.pattern;
    // A failed EXPECT does not leave the loop, so both optionals are tested before they are
    // dereferenced.
    if (!prefix || !c.prefix) continue;
    EXPECT_EQ(*prefix, *c.prefix) << c.pattern;
    for (const std::string& text : texts) {
      // For "abc%", "abcd" has to give true on both sides and "xabc" false on both.
      EXPECT_EQ(text.starts_with(*prefix), likeMatches(text, c.pattern))
          << text << " " << c.pattern;
    }
  }
}

}  // namespace
}  // namespace minidb
