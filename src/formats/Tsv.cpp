/*
 * Splits tab-separated text into lines, then fields, then decodes each field's backslash pairs;
 * the writing side encodes them. Splitting can come first because a tab or line break inside a
 * value is written as a pair. The reader keeps its position, line count and NULL marks between
 * calls.
 */
#include "formats/Tsv.h"

namespace minidb {

namespace {

// The field `raw` with its backslash sequences decoded.
void decodeField(std::string_view raw, std::string& field) {
  if (raw == "\\N") return;  // a missing value: the empty text
  if (raw.find('\\') == std::string_view::npos) {
    field.assign(raw);
    return;
  }
  field.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    // A decoded pair is consumed whole, so two backslashes and a t give one backslash and a t, not
    // a tab.
    if (c == '\\' && i + 1 < raw.size()) {
      const char escaped = raw[i + 1];
      if (escaped == 't' || escaped == 'n' || escaped == '\\') {
        c = escaped == 't' ? '\t' : escaped == 'n' ? '\n' : '\\';
        ++i;
      }
    }
    field.push_back(c);
  }
}

}  // namespace

TsvReader::Result TsvReader::next(std::vector<std::string>& fields) {
  fields.clear();
  nulls.clear();
  if (position >= text.size()) return Result::kEnd;
  ++recordLine;
  std::size_t end = text.find('\n', position);
  std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
  // A last line without a line break keeps a trailing CR as part of its field.
  if (end == std::string_view::npos) {
    end = text.size();
  } else if (end > position && text[end - 1] == '\r') {
    --end;
  }
  std::string_view line = text.substr(position, end - position);
  position = next;
  while (true) {
    const std::size_t tab = line.find('\t');
    const std::string_view raw = line.substr(0, tab);
    // Compared before decoding, so an escaped backslash followed by N is a text and not NULL.
    const bool null = raw == "\\N";
    nulls.push_back(null);
    decodeField(null ? std::string_view() : raw, fields.emplace_back());
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return Result::kRecord;
}

void appendTsvField(std::string& out, std::string_view field) {
  for (char c : field) {
    switch (c) {
      case '\t':
        out.append("\\t");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\\':
        out.append("\\\\");
        break;
      default:
        out.push_back(c);
    }
  }
}

}  // namespace minidb
