// A whole-process measure of .import, to time under /usr/bin/time beside the
// sqlite3 shell's import of the same file:
//
//   minidb_import_csv --write N FILE   writes a CSV file of N tuples (and a
//                                      header): id, name, city, with quoted
//                                      cities holding a comma or a blank
//   minidb_import_csv FILE             imports FILE and prints its tuple count
//
// Exits with status 1, the error on standard error, when the import fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "formats/CsvImport.h"
#include "io/ReplaceFile.h"

namespace {

int writeSample(long tuples, const std::string& path) {
  static const char* const kCities[] = {"Oslo", "Lima",         "Pune", "Kyiv", "Rome",
                                        "Doha", "\"Baku, AZ\"", "Riga", "Bern", "\"New York\""};
  std::string text = "id,name,city\r\n";
  for (long row = 0; row < tuples; ++row) {
    text += std::to_string(row * 7919 % tuples - tuples / 2) + ",name" + std::to_string(row) + "," +
            kCities[row % 10] + "\r\n";
  }
  int error = 0;
  if (minidb::replaceFile(path, text, error)) return 0;
  std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
    return writeSample(std::atol(argv[2]), argv[3]);
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: minidb_import_csv [--write N] FILE\n");
    return 2;
  }
  std::vector<std::string> notices;
  std::string error;
  std::optional<minidb::Relation> relation =
      minidb::importTextFile(argv[1], minidb::TextFormat::kCsv, "t", notices, error);
  if (!relation) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%d\n", relation->getTupleCount());
  return 0;
}
