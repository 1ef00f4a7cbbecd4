/*
 * Holds one column's cells as text, dictionary codes, integers or reals, and changes the encoding
 * as cells arrive that the present one cannot hold. A text column that grows to kChoiceRows gets
 * one choice: a dictionary if its values repeat enough, else numbers if the cells allow it, else
 * text again. Appends go through push and its bulk forms, which fall from dictionary to numbers to
 * text until the cell fits. NULLs live in a separate bit array, while the row itself keeps a
 * placeholder, so code that judges or measures cells asks isNull first. Dictionaries may be shared
 * between columns and are copied before a value is added.
 */
#include "storage/ColumnCells.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "types/Interruption.h"
#include "types/Real.h"
#include "types/Values.h"

namespace minidb {

namespace {

// Room for `needed` where `capacity` is: at least twice `capacity` when it
// must grow, so that repeated appends stay linear.
std::size_t grown(std::size_t needed, std::size_t capacity) {
  // A need of 11 where 10 fit gives 20, and a need of 50 gives 50. When nothing must grow the
  // present capacity comes back, which makes the reserve it is passed to do nothing.
  return needed > capacity ? std::max(needed, 2 * capacity) : capacity;
}

// The count is a power of two, so `hash & (count - 1)` picks a slot, and at least twice the
// values, so probing meets an empty slot. Eight values get 16 slots, nine get 32.
std::size_t slotCountFor(std::size_t values) {
  std::size_t count = 16;
  while (count < 2 * values) count *= 2;
  return count;
}

std::size_t hashOf(std::string_view value) { return std::hash<std::string_view>{}(value); }

// Every integer of at most this size is a double exactly, and its canonical
// text is its canonical text as a REAL.
constexpr std::int64_t kExactInDouble = std::int64_t{1} << 53;

// Beyond 2^53 neighbouring integers can share one double, so there the text itself must prove to
// be the text a REAL would give back.
bool integerFitsReal(std::int64_t value, std::string_view text) {
  return (value >= -kExactInDouble && value <= kExactInDouble) || isCanonicalReal(text);
}

// Reals are kept in the same 64-bit array as integers, as their bit pattern; realAt turns them
// back.
std::int64_t bitsOf(double value) { return std::bit_cast<std::int64_t>(value); }

// Counts the characters of the decimal text, the minus sign included: -120 starts at 2, and the
// divisions to 12 and 1 bring it to 4.
std::size_t digitCount(std::int64_t value) {
  std::size_t count = value < 0 ? 2 : 1;
  // The magnitude, without overflowing at the most negative value.
  std::uint64_t rest = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
  while (rest >= 10) {
    rest /= 10;
    ++count;
  }
  return count;
}

// Calls keep(row) for each row of 0 .. count - 1 that `removed` keeps, and
// drop(row) for the others: positions that are negative, beyond the rows,
// or not above the one before remove nothing.
template <typename Keep, typename Drop>
void forEachRow(const std::vector<int>& removed, std::size_t count, Keep keep, Drop drop) {
  // Walks the rows and `removed` side by side, so one pass is enough. For {1, 1, 3} over five
  // rows, row 1 is dropped, the second 1 is skipped as not above `previous`, row 3 is dropped, and
  // 0, 2 and 4 are kept.
  std::size_t next = 0;
  long previous = -1;
  for (std::size_t row = 0; row < count; ++row) {
    while (next < removed.size() &&
           (removed[next] <= previous || static_cast<std::size_t>(removed[next]) < row)) {
      ++next;
    }
    if (next < removed.size() && static_cast<std::size_t>(removed[next]) == row) {
      previous = removed[next];
      drop(row);
      continue;
    }
    keep(row);
  }
}

}  // namespace

// The text copy is left out, since the new column can rebuild it when read. The dictionary is
// shared by pointer, which holds because ownDictionary copies a shared one before changing it.
ColumnCells::ColumnCells(const ColumnCells& other)
    : kind(other.kind),
      roomMade(other.roomMade),
      text(other.text),
      dictionary(other.dictionary),
      codes(other.codes),
      width(other.width),
      numbers(other.numbers),
      rows(other.rows),
      cellBytes(other.cellBytes),
      nullBits(other.nullBits) {}

// The copy is finished before anything here is replaced, so running out of memory leaves this
// column as it was.
ColumnCells& ColumnCells::operator=(const ColumnCells& other) {
  if (this != &other) {
    ColumnCells copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ColumnCells::~ColumnCells() = default;

double ColumnCells::realAt(std::size_t row) const noexcept {
  return std::bit_cast<double>(numbers[row]);
}

// An integer's length is exact, but a real's is a fixed guess, which spares formatting the number
// just to measure it.
std::size_t ColumnCells::textLength(std::size_t row) const {
  if (isNull(row)) return 0;
  return kind == CellEncoding::kInteger ? digitCount(numbers[row]) : kRealTextGuess;
}

std::string ColumnCells::numberText(std::size_t row) const {
  if (kind == CellEncoding::kReal) return realText(realAt(row));
  // The longest 64-bit integer takes 20 characters with its sign, so the conversion cannot run out
  // of room.
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, numbers[row]);
  return std::string(digits, written.ptr);
}

// A view needs text that stays in memory, so numbers are formatted into a copy kept beside them.
// The first read formats the whole column, later ones just the rows appended since. Even this
// const read therefore changes the object.
std::string_view ColumnCells::numericText(std::size_t row) const {
  if (!textCopy) textCopy = std::make_unique<TextCells>();
  TextCells& copy = *textCopy;
  if (copy.size() < rows) {
    // Cells appended since the copy was last read are added to it.
    const std::size_t bytes = kind == CellEncoding::kReal ? rows * kRealTextGuess : cellBytes;
    copy.reserve(grown(rows, copy.cellCapacity()), grown(bytes, copy.byteCapacity()));
    for (std::size_t at = copy.size(); at < rows; ++at) {
      if (isNull(at)) {
        // A NULL still takes a place in the copy, so that row numbers agree in both.
        copy.push({});
      } else {
        copy.push(numberText(at));
      }
    }
  }
  return copy[row];
}

// Must be called before existing rows change or move: numericText adds missing rows but does not
// refresh those it has, and would go on returning the old text.
void ColumnCells::dropTextCopy() noexcept { textCopy.reset(); }

// The cell is read back by formatting the number, so only canonical text may become one. Stored as
// 7, the text 007 would come back as 7.
bool ColumnCells::fitsNumbers(std::string_view cell) const {
  std::int64_t value = 0;
  return kind == CellEncoding::kInteger ? readCanonicalInteger(cell, value) : isCanonicalReal(cell);
}

// Needs a cell that fitsNumbers accepts under the present encoding, because the result of the
// parse is not checked here.
std::int64_t ColumnCells::numberOf(std::string_view cell) const {
  if (kind == CellEncoding::kInteger) {
    std::int64_t value = 0;
    readCanonicalInteger(cell, value);
    return value;
  }
  double value = 0;
  readReal(cell, value);
  return bitsOf(value);
}

void ColumnCells::pushNumeric(std::string_view cell) {
  pushNumber(numberOf(cell), kind == CellEncoding::kInteger ? cell.size() : kRealTextGuess);
}

// Small integers go into a real column directly, with no text in between. Other pairs go through
// text and push, which may change this column's encoding.
void ColumnCells::pushNumericFrom(const ColumnCells& source, std::size_t row) {
  if (source.kind == CellEncoding::kInteger && kind == CellEncoding::kReal &&
      source.numbers[row] >= -kExactInDouble && source.numbers[row] <= kExactInDouble) {
    return pushNumber(bitsOf(static_cast<double>(source.numbers[row])), kRealTextGuess);
  }
  push(source.numberText(row));
}

// Prefers integers, then reals, then text, for the present cells together with `extra`, a cell
// about to be stored. With cells 1 and 2, an extra 2.5 rules out integers and leaves reals; an
// extra abc gives text at once.
CellEncoding ColumnCells::plainEncodingFor(const std::string_view* extra) const {
  bool integersFit = true;
  bool realsFit = true;
  bool any = false;
  // Folds `cell` in; false once no numeric encoding is left.
  const auto look = [&](std::string_view cell) {
    any = true;
    std::int64_t value = 0;
    const bool integer = readCanonicalInteger(cell, value);
    integersFit = integersFit && integer;
    realsFit = realsFit && (integer ? integerFitsReal(value, cell) : isCanonicalReal(cell));
    return integersFit || realsFit;
  };
  if (extra != nullptr && !look(*extra)) return CellEncoding::kText;
  const std::size_t count = size();
  // These cells are known to be integers, so what remains to learn is whether reals could hold
  // them too, should `extra` have ruled integers out.
  if (kind == CellEncoding::kInteger) {
    for (std::size_t row = 0; row < count && realsFit; ++row) {
      if (!isNull(row) && !integerFitsReal(numbers[row], numberText(row))) realsFit = false;
    }
    return integersFit ? CellEncoding::kInteger
                       : (realsFit ? CellEncoding::kReal : CellEncoding::kText);
  }
  // A dictionary value is judged once, however many rows carry its code.
  std::vector<bool> looked(kind == CellEncoding::kDictionary ? dictionary->size() : 0, false);
  for (std::size_t row = 0; row < count; ++row) {
    if (isNull(row)) continue;
    bool fits = true;
    if (kind == CellEncoding::kDictionary) {
      const std::uint32_t code = codeAt(row);
      if (looked[code]) continue;
      looked[code] = true;
      fits = look(dictionary->values[code]);
    } else if (kind == CellEncoding::kText) {
      fits = look(text[row]);
    } else {
      fits = look(numberText(row));
    }
    if (!fits) return CellEncoding::kText;
  }
  // A column of nothing but NULLs gives no evidence for numbers, so it becomes text.
  if (!any) return CellEncoding::kText;
  return integersFit ? CellEncoding::kInteger
                     : (realsFit ? CellEncoding::kReal : CellEncoding::kText);
}

// The caller must have made sure that the cells fit `target`. The new form is built aside and the
// NULL bits are moved only after the last row, so a failed allocation leaves the cells and their
// encoding unchanged.
void ColumnCells::convertTo(CellEncoding target) {
  if (target == kind) return;
  dropTextCopy();
  if (kind == CellEncoding::kInteger && target == CellEncoding::kReal) {
    // Both forms take 64 bits, so the numbers are changed in place. The 0 kept under a NULL stays
    // 0.
    for (std::int64_t& number : numbers) number = bitsOf(static_cast<double>(number));
    kind = target;
    return;
  }
  ColumnCells converted;
  converted.kind = target;
  const std::size_t count = size();
  if (target == CellEncoding::kText) {
    converted.text.reserve(count, byteCount());
  } else {
    converted.numbers.reserve(std::max(count, numbers.capacity()));
  }
  std::string number;
  for (std::size_t row = 0; row < count; ++row) {
    std::string_view cell;
    if (!isNull(row)) {
      if (isNumeric()) {
        // `cell` will view this string, which is why it is declared outside the loop and outlives
        // the push.
        number = numberText(row);
        cell = number;
      } else {
        cell = (*this)[row];
      }
    }
    if (target == CellEncoding::kText) {
      converted.text.push(cell);
    } else if (isNull(row)) {
      converted.pushNumber(0, 0);
    } else {
      converted.pushNumeric(cell);
    }
  }
  converted.nullBits = std::move(nullBits);
  converted.roomMade = roomMade;
  *this = std::move(converted);
}

void ColumnCells::markNull(std::size_t row) {
  // Row 70 is bit 6 of word 1. The array reaches only as far as it has been needed; a row past its
  // end is not NULL.
  const std::size_t word = row / 64;
  if (word >= nullBits.size()) nullBits.resize(word + 1, 0);
  nullBits[word] |= std::uint64_t{1} << (row % 64);
}

void ColumnCells::clearNullBits(const std::vector<int>& targets) noexcept {
  if (nullBits.empty()) return;
  for (const int target : targets) {
    const auto row = static_cast<std::size_t>(target);
    if (row / 64 < nullBits.size()) nullBits[row / 64] &= ~(std::uint64_t{1} << (row % 64));
  }
}

// Moves the bits down in step with the cells. With NULLs at rows 1 and 3 of four, removing row 1
// leaves one NULL, at row 2. `write` never passes `row`, so no bit is overwritten before it is
// read.
void ColumnCells::removeNullBits(const std::vector<int>& removed) noexcept {
  if (nullBits.empty()) return;
  // Bits past the last word are all clear, so the rows they cover need not
  // move.
  const std::size_t count = std::min(size(), 64 * nullBits.size());
  std::size_t write = 0;
  forEachRow(
      removed, count,
      [&](std::size_t row) {
        const bool null = isNull(row);
        std::uint64_t& word = nullBits[write / 64];
        const std::uint64_t bit = std::uint64_t{1} << (write % 64);
        word = null ? (word | bit) : (word & ~bit);
        ++write;
      },
      [](std::size_t) {});
  // Bits left standing past the last kept row would make cells appended there later read as NULL.
  for (; write < 64 * nullBits.size(); ++write) {
    nullBits[write / 64] &= ~(std::uint64_t{1} << (write % 64));
  }
}

// A slot holds a code plus one, so that 0 can mean empty. Values whose hashes collide sit in the
// slots that follow, and the first empty slot proves the value absent.
long Dictionary::codeOf(std::string_view value) const noexcept {
  if (slots.empty()) return -1;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t position = hashOf(value) & mask; slots[position] != 0;
       position = (position + 1) & mask) {
    const std::uint32_t code = slots[position] - 1;
    if (values[code] == value) return static_cast<long>(code);
  }
  return -1;
}

// Looks in the three places a cell's view can point into, the text copy of a numeric column among
// them. Attribute copies such a cell before a change that could move it.
bool ColumnCells::holds(std::string_view cell) const noexcept {
  return text.holds(cell) || (dictionary && dictionary->values.holds(cell)) ||
         (textCopy && textCopy->holds(cell));
}

// Makes the dictionary this column's own and gives it room for `added` more values of `bytes`
// bytes in total. Codes stay the same in the copy, so the rows need no rewriting.
Dictionary& ColumnCells::ownDictionary(std::size_t added, std::size_t bytes) {
  if (!dictionary) {
    dictionary = std::make_shared<Dictionary>();
  } else if (dictionary.use_count() > 1) {
    dictionary = std::make_shared<Dictionary>(*dictionary);
  }
  Dictionary& own = *dictionary;
  const std::size_t count = own.size() + added;
  own.values.reserve(grown(count, own.values.cellCapacity()),
                     grown(own.values.byteCount() + bytes, own.values.byteCapacity()));
  // The table is kept at most half full. The ninth value no longer fits 16 slots, as 18 is above
  // 16, and moves it to 32.
  if (2 * count > own.slots.size()) {
    std::vector<std::uint32_t> slots(std::max(slotCountFor(count), 2 * own.slots.size()), 0);
    const std::size_t mask = slots.size() - 1;
    // A value's slot depends on the table's size, so the values are placed afresh; their codes do
    // not change.
    for (std::size_t code = 0; code < own.size(); ++code) {
      std::size_t position = hashOf(own.values[code]) & mask;
      while (slots[position] != 0) position = (position + 1) & mask;
      slots[position] = static_cast<std::uint32_t>(code + 1);
    }
    own.slots = std::move(slots);
  }
  return own;
}

void ColumnCells::widen(unsigned newWidth) {
  if (newWidth <= width) return;
  std::vector<std::uint8_t> wider;
  // Keeps room for as many rows as before, so space reserved for later appends is not lost by
  // widening.
  wider.reserve(codes.capacity() / width * newWidth);
  wider.resize(rows * newWidth);
  const unsigned oldWidth = width;
  std::swap(codes, wider);
  width = newWidth;
  // `wider` now holds the old codes.
  for (std::size_t row = 0; row < rows; ++row) {
    // Codes lie low byte first. On a little-endian machine the copied bytes land in the low end of
    // `code`, and the zeros set here fill the rest.
    std::uint32_t code = 0;
    std::memcpy(&code, wider.data() + row * oldWidth, oldWidth);
    writeCode(row, code);
  }
}

// With a width of 2, code 300 is stored as the bytes 44 and 1. Bytes beyond the width are dropped,
// so the codes must be widened before a larger code is written.
void ColumnCells::writeCode(std::size_t row, std::uint32_t code) noexcept {
  std::uint8_t* at = codes.data() + row * width;
  for (unsigned i = 0; i < width; ++i) at[i] = static_cast<std::uint8_t>(code >> (8 * i));
}

void ColumnCells::turnToPlain(const std::string_view* extra) { convertTo(plainEncodingFor(extra)); }

void ColumnCells::chooseAfterGrowth(std::size_t before) noexcept {
  // Passes only when this growth took the column from below kChoiceRows to that count or beyond,
  // so later appends to a text column do not repeat the trial.
  if (kind != CellEncoding::kText || before >= kChoiceRows || text.size() < kChoiceRows) return;
  try {
    ColumnCells coded;
    coded.kind = CellEncoding::kDictionary;
    coded.codes.reserve(text.cellCapacity());
    bool outgrown = false;
    for (std::size_t row = 0; row < text.size() && !outgrown; ++row) {
      // A dictionary that outgrows its use here is given up at once.
      const std::string_view cell = text[row];
      const long code = coded.dictionary ? coded.dictionary->codeOf(cell) : -1;
      if (code >= 0) {
        coded.pushCode(static_cast<std::uint32_t>(code), cell.size());
      } else if (!worthKeeping((coded.dictionary ? coded.dictionary->size() : 0) + 1,
                               coded.rows + 1)) {
        outgrown = true;
      } else {
        coded.push(cell);
      }
    }
    if (!outgrown) {
      // Copied rather than moved: should this allocation fail, the text column still has its NULL
      // bits.
      coded.nullBits = nullBits;
      *this = std::move(coded);
      return;
    }
    convertTo(plainEncodingFor(nullptr));
  } catch (const std::bad_alloc&) {
    // The column stays as it was: text.
  }
}

// Returns the cell's code, adding the cell to the dictionary if it is new. A result of -1 means
// that the dictionary was no longer worth keeping and the column is now plain, so the caller must
// store the cell by another path.
long ColumnCells::codeFor(std::string_view cell) {
  const long found = dictionary ? dictionary->codeOf(cell) : -1;
  if (found >= 0) return found;
  const std::size_t distinct = (dictionary ? dictionary->size() : 0) + 1;
  if (!worthKeeping(distinct, rows + 1)) {
    turnToPlain(&cell);
    return -1;
  }
  // All the room first; then nothing below allocates.
  Dictionary& own = ownDictionary(1, cell.size());
  widen(widthFor(distinct));
  const auto code = static_cast<std::uint32_t>(own.size());
  own.values.push(cell);
  const std::size_t mask = own.slots.size() - 1;
  std::size_t position = hashOf(cell) & mask;
  while (own.slots[position] != 0) position = (position + 1) & mask;
  own.slots[position] = code + 1;
  return code;
}

void ColumnCells::pushWideCode(std::uint32_t code, std::size_t length) {
  // widthFor takes a number of codes, hence the plus one: code 5 needs a width for the six codes 0
  // to 5.
  widen(widthFor(static_cast<std::size_t>(code) + 1));
  codes.resize(codes.size() + width);
  writeCode(rows, code);
  ++rows;
  cellBytes += length;
}

// Tells makeRoom whether a numeric column can stay numeric when the first `count` cells of
// `source` are added. Text and dictionary columns take any string, so they answer yes at once.
bool ColumnCells::fitsAll(const ColumnCells& source, std::size_t count) const {
  if (!isNumeric() || source.kind == kind) return true;
  if (kind == CellEncoding::kReal && source.kind == CellEncoding::kInteger) {
    for (std::size_t row = 0; row < count && row < source.size(); ++row) {
      if (!integerFitsReal(source.numbers[row], source.numberText(row))) return false;
    }
    return true;
  }
  if (source.isNumeric()) return false;
  for (std::size_t row = 0; row < count && row < source.size(); ++row) {
    checkInterruptEvery(row);
    if (!source.isNull(row) && !fitsNumbers(source[row])) return false;
  }
  // Cells beyond the source's read as empty, which no number is.
  return count <= source.size();
}

void ColumnCells::makeRoomForNulls(std::size_t added) {
  if (added == 0) return;
  // With 60 rows and 10 to come, 70 / 64 + 1 gives two words. They are reserved, not filled, as no
  // row is NULL yet.
  const std::size_t words = (size() + added) / 64 + 1;
  if (nullBits.size() < words) nullBits.reserve(words);
  // NULLs in a dictionary column share the code of the empty string, so at most one new value is
  // needed, whatever `added` is.
  if (kind == CellEncoding::kDictionary && (!dictionary || dictionary->codeOf({}) < 0)) {
    makeRoom(1, 0, true);
  }
  reserveMore(added, 0);
}

// Does the changes of encoding that the coming cells may call for now, while failing is still
// harmless. The flag also keeps followEncodingOf from switching an empty column away from the room
// made here.
void ColumnCells::makeRoom(std::size_t added, std::size_t bytes, bool fitting) {
  if (isNumeric() && added > 0 && !fitting) convertTo(CellEncoding::kText);
  roomMade = true;
  if (kind == CellEncoding::kDictionary && added > 0) {
    // Takes the worst case, in which the added cells are all new values.
    const std::size_t distinct = (dictionary ? dictionary->size() : 0) + added;
    if (worthKeeping(distinct, rows + added)) {
      ownDictionary(added, bytes);
      widen(widthFor(distinct));
    } else {
      turnToPlain(nullptr);
    }
  }
  reserveMore(added, bytes);
}

void ColumnCells::reserveMore(std::size_t added, std::size_t bytes) {
  if (kind == CellEncoding::kText) {
    text.reserve(grown(text.size() + added, text.cellCapacity()),
                 grown(text.byteCount() + bytes, text.byteCapacity()));
  } else if (kind == CellEncoding::kDictionary) {
    codes.reserve(grown((rows + added) * width, codes.capacity()));
  } else {
    numbers.reserve(grown(rows + added, numbers.capacity()));
  }
  // A column without NULL bits gets no room for them here; makeRoomForNulls provides it.
  if (!nullBits.empty()) nullBits.reserve((size() + added) / 64 + 1);
}

void ColumnCells::push(std::string_view cell) {
  if (kind == CellEncoding::kDictionary) {
    const long code = codeFor(cell);
    if (code >= 0) return pushCode(static_cast<std::uint32_t>(code), cell.size());
    // The column has turned to an encoding that `cell` fits.
  }
  if (isNumeric()) {
    std::int64_t value = 0;
    if (kind == CellEncoding::kInteger && readCanonicalInteger(cell, value)) {
      return pushNumber(value, cell.size());
    }
    // The new encoding is chosen with `cell` counted in: 2.5 turns an integer column to reals, and
    // abc turns it to text.
    if (kind == CellEncoding::kInteger || !isCanonicalReal(cell)) {
      convertTo(plainEncodingFor(&cell));
    }
    if (isNumeric()) return pushNumeric(cell);
  }
  text.push(cell);
  if (text.size() == kChoiceRows) chooseAfterGrowth(kChoiceRows - 1);
}

void ColumnCells::pushNull() {
  const std::size_t row = size();
  // Marked before the placeholder goes in, because storing it can trigger a choice of encoding,
  // which must skip this row rather than judge its placeholder.
  markNull(row);
  try {
    pushPlaceholder();
  } catch (...) {
    // Otherwise the next cell appended would land on this row and read as NULL.
    clearNullBits({static_cast<int>(row)});
    throw;
  }
}

// Stores what lies under a NULL: the code of the empty string, the number 0 or an empty text. Only
// the NULL bit tells it from a real cell of that value.
void ColumnCells::pushPlaceholder() {
  if (kind == CellEncoding::kDictionary) {
    const long found = dictionary ? dictionary->codeOf({}) : -1;
    if (found >= 0) return pushCode(static_cast<std::uint32_t>(found), 0);
    if (worthKeeping((dictionary ? dictionary->size() : 0) + 1, rows + 1)) {
      return pushCode(static_cast<std::uint32_t>(codeFor({})), 0);
    }
    // No extra cell is passed: the empty string would force text, while a NULL is no reason to
    // give up numbers.
    turnToPlain(nullptr);
  }
  if (isNumeric()) return pushNumber(0, 0);
  text.push({});
  if (text.size() == kChoiceRows) chooseAfterGrowth(kChoiceRows - 1);
}

// Settles the encoding and the code or number once, then repeats it, so that a long run costs one
// lookup or parse.
void ColumnCells::pushRepeated(std::string_view cell, std::size_t count) {
  if (count == 0) return;
  if (kind == CellEncoding::kDictionary) {
    const long code = codeFor(cell);
    if (code >= 0) {
      reserveMore(count, 0);
      for (std::size_t i = 0; i < count; ++i)
        pushCode(static_cast<std::uint32_t>(code), cell.size());
      return;
    }
  }
  if (isNumeric()) {
    if (!fitsNumbers(cell)) convertTo(plainEncodingFor(&cell));
    if (isNumeric()) {
      reserveMore(count, 0);
      pushNumeric(cell);
      const std::int64_t number = numbers.back();
      const std::size_t length = textLength(rows - 1);
      for (std::size_t i = 1; i < count; ++i) pushNumber(number, length);
      return;
    }
  }
  const std::size_t before = text.size();
  text.pushRepeated(cell, count);
  chooseAfterGrowth(before);
}

void ColumnCells::pushFromRepeated(const ColumnCells& source, std::size_t row, std::size_t count) {
  if (count == 0) return;
  // The first copy finds the cell's place in this column's encoding; the
  // others repeat it.
  pushFrom(source, row);
  if (kind == CellEncoding::kText) {
    const std::size_t before = text.size();
    // A copy: growing the arena moves the cell's bytes.
    const std::string cell(text[before - 1]);
    text.pushRepeated(cell, count - 1);
    chooseAfterGrowth(before);
  } else if (kind == CellEncoding::kDictionary) {
    const std::uint32_t code = codeAt(rows - 1);
    const std::size_t length = dictionary->values[code].size();
    for (std::size_t i = 1; i < count; ++i) pushCode(code, length);
  } else {
    const std::int64_t number = numbers.back();
    const std::size_t length = textLength(rows - 1);
    for (std::size_t i = 1; i < count; ++i) pushNumber(number, length);
  }
  if (source.isNull(row)) {
    // Marks the copies after the first. With 10 rows after adding 3, these are rows 8 and 9.
    for (std::size_t at = size() - count + 1; at < size(); ++at) markNull(at);
  }
}

// Empty cells are not NULL, so adding one to a numeric column turns it to text.
void ColumnCells::pushEmpty(std::size_t count) { pushRepeated({}, count); }

void ColumnCells::pushRange(const ColumnCells& source, std::size_t begin, std::size_t end) {
  end = std::min(end, source.size());
  if (begin >= end) return;
  // Text without NULLs is copied as one run. A NULL needs its bit set as well, so such a source
  // goes cell by cell.
  if (kind == CellEncoding::kText && source.kind == CellEncoding::kText && !source.mayHoldNull()) {
    const std::size_t before = text.size();
    text.pushRange(source.text, begin, end);
    chooseAfterGrowth(before);
    return;
  }
  reserveMore(end - begin, 0);
  for (std::size_t row = begin; row < end; ++row) {
    checkInterruptEvery(row);
    pushFrom(source, row);
  }
}

void ColumnCells::followEncodingOf(const ColumnCells& source) {
  // A column that has cells, or room made for a change, keeps its encoding.
  if (!empty() || roomMade || kind == source.kind) return;
  kind = source.kind;
  // Read before the text is replaced, so that room reserved in rows carries over to the new
  // encoding.
  const std::size_t capacity = text.cellCapacity();
  if (kind == CellEncoding::kDictionary) {
    text = TextCells();
    // Sharing the dictionary lets cells be copied as bare codes, without looking up their text.
    dictionary = source.dictionary;
    width = source.width;
    codes.reserve(capacity * width);
  } else if (isNumeric()) {
    text = TextCells();
    numbers.reserve(capacity);
  }
}

void ColumnCells::setRows(const std::vector<int>& targets, std::string_view cell) {
  dropTextCopy();
  // The NULL bits are cleared only after this step, which may convert the column or subtract old
  // lengths. With them gone, a NULL's placeholder 0 would count as a cell holding 0.
  setCellRows(targets, cell);
  clearNullBits(targets);
}

void ColumnCells::setNullRows(const std::vector<int>& targets) {
  if (targets.empty()) return;
  dropTextCopy();
  // All the room for the bits first.
  const std::size_t words = static_cast<std::size_t>(targets.back()) / 64 + 1;
  // `targets` is increasing, so its last entry gives the size needed, and the marking at the end
  // cannot fail for want of memory.
  if (nullBits.size() < words) nullBits.resize(words, 0);
  if (isNumeric()) {
    for (const int target : targets) {
      const auto row = static_cast<std::size_t>(target);
      // Measured while the old number and bit are in place: nulling 1234 takes off 4, and a row
      // already NULL takes off 0.
      if (kind == CellEncoding::kInteger) cellBytes -= textLength(row);
      numbers[row] = 0;
    }
  } else {
    setCellRows(targets, {});
  }
  for (const int target : targets) markNull(static_cast<std::size_t>(target));
}

// `cell` must not view this column's own memory, since adding it to the dictionary or converting
// the column can move that memory.
void ColumnCells::setCellRows(const std::vector<int>& targets, std::string_view cell) {
  if (kind == CellEncoding::kDictionary) {
    const long code = codeFor(cell);
    if (code >= 0) {
      for (const int row : targets) {
        cellBytes += cell.size();
        // Reads the old cell, so it has to come before the new code is written.
        cellBytes -= (*this)[static_cast<std::size_t>(row)].size();
        writeCode(static_cast<std::size_t>(row), static_cast<std::uint32_t>(code));
      }
      return;
    }
  }
  if (isNumeric()) {
    if (!fitsNumbers(cell)) convertTo(plainEncodingFor(&cell));
    if (isNumeric()) {
      const std::int64_t number = numberOf(cell);
      const bool integer = kind == CellEncoding::kInteger;
      for (const int target : targets) {
        const auto row = static_cast<std::size_t>(target);
        // The difference may wrap below zero, and the unsigned sum wraps back: putting 7 over 1000
        // adds 1 - 4 and lowers the total by 3.
        if (integer) cellBytes += cell.size() - textLength(row);
        numbers[row] = number;
      }
      return;
    }
  }
  // With equal lengths no other cell has to move, so the bytes are replaced in place; otherwise
  // the text is rewritten once for all targets.
  if (sameLengths(targets, cell)) {
    for (const int row : targets) text.overwrite(static_cast<std::size_t>(row), cell);
    return;
  }
  text = rewritten(targets, cell);
}

bool ColumnCells::sameLengths(const std::vector<int>& targets, std::string_view cell) const {
  return std::all_of(targets.begin(), targets.end(), [&](int row) {
    return text[static_cast<std::size_t>(row)].size() == cell.size();
  });
}

ColumnCells ColumnCells::withRowsSet(const std::vector<int>& targets, std::string_view cell) const {
  // Here the text would be rewritten anyway, so it is written straight from the old column instead
  // of being copied first.
  if (kind == CellEncoding::kText && !sameLengths(targets, cell)) {
    ColumnCells copy;
    copy.kind = CellEncoding::kText;
    copy.text = rewritten(targets, cell);
    copy.nullBits = nullBits;
    copy.clearNullBits(targets);
    return copy;
  }
  ColumnCells copy = *this;
  copy.setRows(targets, cell);
  return copy;
}

TextCells ColumnCells::rewritten(const std::vector<int>& targets, std::string_view cell) const {
  // The column is written anew, once, the cells between two targets copied
  // as one run.
  std::size_t bytes = text.byteCount();
  for (const int row : targets) bytes += cell.size() - text[static_cast<std::size_t>(row)].size();
  TextCells result;
  result.reserve(text.size(), bytes);
  // The first row not yet copied. For targets 2 and 5 of seven cells, rows 0 to 1, the new cell,
  // rows 3 to 4, the new cell and row 6 are written. An interrupt leaves the column's own text
  // untouched, as the result is built aside.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    checkInterruptEvery(i);
    const auto target = static_cast<std::size_t>(targets[i]);
    result.pushRange(text, kept, target);
    result.push(cell);
    kept = target + 1;
  }
  result.pushRange(text, kept, text.size());
  return result;
}

void ColumnCells::removeRows(const std::vector<int>& removed) noexcept {
  dropTextCopy();
  if (kind == CellEncoding::kText) {
    // The bits go first, while the text still has the old number of rows.
    removeNullBits(removed);
    return text.removeRows(removed);
  }
  // The removed cells' bytes are counted while their NULL bits still stand.
  std::size_t write = 0;
  if (kind == CellEncoding::kDictionary) {
    forEachRow(
        removed, rows,
        [&](std::size_t row) {
          // Kept codes only move down, so a code still to be read, for keeping or for counting its
          // bytes, is not yet overwritten.
          if (write != row) {
            std::memmove(codes.data() + write * width, codes.data() + row * width, width);
          }
          ++write;
        },
        [&](std::size_t row) { cellBytes -= dictionary->values[codeAt(row)].size(); });
    // The dictionary keeps values that no row uses any more, so the remaining codes stay valid.
    codes.resize(write * width);
  } else {
    const bool integers = kind == CellEncoding::kInteger;
    forEachRow(
        removed, rows, [&](std::size_t row) { numbers[write++] = numbers[row]; },
        [&](std::size_t row) {
          if (integers) cellBytes -= textLength(row);
        });
    numbers.resize(write);
  }
  // Still at the old row count, which bounds the bits to move.
  removeNullBits(removed);
  rows = write;
}

// Returns to an empty text column, which can choose its encoding anew as it grows. The dictionary
// is let go rather than emptied, because other columns may share it.
void ColumnCells::clear() noexcept {
  dropTextCopy();
  text.clear();
  codes.clear();
  numbers.clear();
  nullBits.clear();
  dictionary.reset();
  width = 1;
  rows = 0;
  cellBytes = 0;
  kind = CellEncoding::kText;
}

}  // namespace minidb
