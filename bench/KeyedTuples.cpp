/*
 * Builds the tuples first and derives both dialects' INSERT lines from them, caching each result
 * in a function-local map whose nodes stay put, so returned references outlive later calls with
 * other counts.
 */
#include "KeyedTuples.h"

#include <algorithm>
#include <map>
#include <random>
#include <utility>

namespace minidb::bench {

const std::vector<KeyedTuple>& keyedTuples(int rows) {
  static std::map<int, std::vector<KeyedTuple>> known;
  auto [entry, added] = known.try_emplace(rows);
  if (added) {
    // One generator serves the shuffle and then the names, so an extra draw in either place
    // changes the data that follows.
    std::mt19937 random(20261222);
    std::vector<long> ids(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) ids[static_cast<std::size_t>(i)] = i;
    std::shuffle(ids.begin(), ids.end(), random);
    for (long id : ids) {
      std::string name(8, 'a');
      for (char& c : name) c = static_cast<char>('a' + random() % 26);
      // The group follows the id, not the position: id 1234 gets group 34.
      entry->second.push_back({id, name, static_cast<int>(id % kKeyedGroups)});
    }
  }
  return entry->second;
}

const std::vector<std::string>& keyedInsertLines(int rows, bool sql) {
  static std::map<std::pair<int, bool>, std::vector<std::string>> known;
  auto [entry, added] = known.try_emplace({rows, sql});
  if (added) {
    for (const KeyedTuple& tuple : keyedTuples(rows)) {
      // Names hold only a to z, so the SQL quotes need no escaping.
      entry->second.push_back(sql ? "INSERT INTO t VALUES (" + std::to_string(tuple.id) + ", '" +
                                        tuple.name + "', " + std::to_string(tuple.group) + ")"
                                  : "INSERT INTO t VALUES FROM ( " + std::to_string(tuple.id) +
                                        " , " + tuple.name + " , " + std::to_string(tuple.group) +
                                        " ) ;");
    }
  }
  return entry->second;
}

}  // namespace minidb::bench
