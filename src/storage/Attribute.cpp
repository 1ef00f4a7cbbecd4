#include "storage/Attribute.h"

#include <iostream>
#include <utility>

namespace minidb {

namespace {

constexpr const char* kAttributeRule = "-------------\n";

const std::vector<std::string>& noCells() {
  static const std::vector<std::string> empty;
  return empty;
}

}  // namespace

Attribute::Attribute() : Attribute("", "", false) {}

Attribute::Attribute(std::string name, std::string type, bool key)
    : values(std::make_shared<std::vector<std::string>>()),
      name(std::move(name)),
      type(std::move(type)),
      key(key) {}

std::vector<std::string>& Attribute::ownCells() {
  if (!values) {
    values = std::make_shared<std::vector<std::string>>();
  } else if (values.use_count() > 1) {
    values = std::make_shared<std::vector<std::string>>(*values);
  }
  return *values;
}

void Attribute::addCell(std::string cell) { ownCells().push_back(std::move(cell)); }

void Attribute::removeCell(int index) {
  if (index < 0 || index >= getSize()) return;
  std::vector<std::string>& own = ownCells();
  own.erase(own.begin() + index);
}

void Attribute::clearAllValues() {
  // A shared column is let go rather than copied only to be emptied.
  if (values && values.use_count() == 1) {
    values->clear();
  } else {
    values = std::make_shared<std::vector<std::string>>();
  }
}

std::string Attribute::operator[](int index) const {
  if (index < 0 || index >= getSize()) return "";
  return cells()[static_cast<std::size_t>(index)];
}

std::vector<std::string> Attribute::getValues() const { return cells(); }

const std::vector<std::string>& Attribute::cells() const { return values ? *values : noCells(); }

void Attribute::reserveCells(int count) {
  if (count > getSize()) ownCells().reserve(static_cast<std::size_t>(count));
}

std::string Attribute::getName() const { return name; }

void Attribute::setName(std::string newName) { name = std::move(newName); }

std::string Attribute::getType() const { return type; }

bool Attribute::isKey() const { return key; }

int Attribute::getSize() const { return static_cast<int>(cells().size()); }

void Attribute::display() const {
  std::cout << kAttributeRule << name << "\n" << type << "\n\n";
  for (const std::string& cell : cells()) std::cout << cell << "\n";
  std::cout << kAttributeRule;
}

}  // namespace minidb
