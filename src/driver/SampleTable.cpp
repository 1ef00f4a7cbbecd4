/*
 * Builds three columns cell by cell and hands them to the engine as one table.
 */
#include "driver/SampleTable.h"

#include <utility>
#include <vector>

#include "engine/DBEngine.h"
#include "storage/Attribute.h"

namespace minidb {

void createSampleTable(DBEngine& engine) {
  Attribute breakfast("Breakfast", "VARCHAR(20)", true);
  Attribute lunch("Lunch", "VARCHAR(20)", false);
  Attribute dinner("Dinner", "VARCHAR(20)", false);
  // Cells at the same position in the three lists form a tuple: the first is Pancakes, Turkey
  // Sandwich, Steak.
  for (const char* cell : {"Pancakes", "Bacon", "Eggs"}) breakfast.addCell(cell);
  for (const char* cell : {"Turkey Sandwich", "Pasta Salad", "Taco"}) lunch.addCell(cell);
  for (const char* cell : {"Steak", "Fajitas", "Spaghetti"}) dinner.addCell(cell);
  std::vector<Attribute> attributes;
  attributes.push_back(std::move(breakfast));
  attributes.push_back(std::move(lunch));
  attributes.push_back(std::move(dinner));
  // The engine accepts repeated names, so a second call adds a second table.
  engine.createTable("MoarFood", std::move(attributes));
}

}  // namespace minidb
