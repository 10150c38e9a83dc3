/*
 * Checks the built-in module catalog: its rows, the two lookups, the index bounds and the
 * completion of a slot from a row. A lookup by part number or by identifier gives an index, and
 * completeFromCatalog uses that index to fill the slot. Entry 0 is empty but takes part in both
 * lookups, so a result of 0 differs from -1, which means that nothing matched. What the slot
 * already holds decides which of its values are replaced.
 */
#include "trevanta/model/module_catalog.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/fatal.h"
#include "trevanta/model/plant.h"

namespace trevanta {
namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's catalog. This one is
// const, and the test that appends rows makes its own.
class CatalogTest : public ::testing::Test {
 protected:
  const ModuleCatalog catalog_;
};

TEST_F(CatalogTest, BuiltInRowsFromRowOneWithEntryZeroEmpty) {
  const ModuleCatalog& qlist = catalog_;
  // The count includes the empty entry 0, so 83 means rows 1 to 82. It is also the index of the
  // next free entry.
  EXPECT_EQ(qlist.count, 83);
  EXPECT_EQ(qlist.entry[0].partNumber, "");
  EXPECT_EQ(qlist.entry[0].moduleID, 0);
  EXPECT_EQ(qlist.entry[1].partNumber, "140 NOM 2XX 00");
  EXPECT_EQ(qlist.entry[1].description, "MN1 MB+");
  EXPECT_EQ(qlist.entry[1].moduleID, 268);
  EXPECT_EQ(qlist.entry[35].partNumber, "140 DAO 840 00");
  EXPECT_EQ(qlist.entry[35].family, "");
  EXPECT_EQ(qlist.entry[35].outFlags, 160);
  const CatalogEntry& dvo = qlist.entry[61];
  EXPECT_EQ(dvo.partNumber, "140 DVO 853 00");
  EXPECT_EQ(dvo.description, "VERIFIED OUTPUT 10-30V");
  EXPECT_EQ(dvo.inByteCount, 4);
  EXPECT_EQ(dvo.inFlags, 160);
  EXPECT_EQ(dvo.outByteCount, 4);
  EXPECT_EQ(dvo.outFlags, 128);
  EXPECT_EQ(qlist.entry[78].description, "Calvessa KX21");
  EXPECT_EQ(qlist.entry[82].partNumber, "GENIO");
  EXPECT_EQ(qlist.entry[82].family, "Third Party");
  EXPECT_EQ(qlist.entry[83].partNumber, "");
}

// Compression drops the blanks and keeps everything else, such as the lower-case x of row 66 and
// the slash of row 67.
TEST_F(CatalogTest, CompressedPartNumbers) {
  const struct {
    int32_t index;
    const char* compressed;
  } cases[] = {
      {7, "140ACI03000"}, {67, "140AMCI1831Q6I/10O"}, {66, "140SERx5300"}, {82, "GENIO"}, {0, ""},
      {6, "140CRA21XX0"}};
  for (const auto& c : cases)
    EXPECT_EQ(compressedPartNumber(catalog_, c.index), c.compressed) << c.index;
}

// The given text is compared as it stands with the compressed text of the rows, so callers have to
// pass it without blanks: 140NOM2XX00 finds row 1, whose own text is 140 NOM 2XX 00.
TEST_F(CatalogTest, LookupByPartNumberFindsTheFirstMatch) {
  const struct {
    const char* partNumber;
    int32_t index;
  } cases[] = {
      {"", 0},                 // entry 0 takes part
      {"140ACO13000", 10},     // rows 10 and 11 are the same
      {"140SACQDNET010", 62},  // row 63 only by identifier
      {"140NOM2XX00", 1},
      {"GENANAIO", 81},
      {"140 ACI 030 00", -1},  // only the catalog side is compressed
      {"140aci03000", -1},     // case counts
      {"140CPU65160", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findByPartNumber(catalog_, c.partNumber), c.index) << c.partNumber;
  }
}

// Identifier 0 finds the empty entry 0 and not -1, so a result other than -1 does not by itself
// mean a known module. For 293, carried by the equal rows 10 and 11, the lower index is returned.
TEST_F(CatalogTest, LookupByIdentifierFindsTheFirstMatch) {
  const struct {
    int32_t moduleID;
    int32_t index;
  } cases[] = {{320, 63}, {313, 62}, {323, 67}, {324, 69},  {326, 75},
               {293, 10}, {0, 0},    {27, 25},  {1060, 64}, {9999, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(findByModuleId(catalog_, c.moduleID), c.index) << c.moduleID;
  }
}

// 256 is one past the last index and -1 is below the first.
TEST_F(CatalogTest, IndexOutsideTheCatalogIsFatal) {
  EXPECT_THROW(compressedPartNumber(catalog_, 256), common::FatalError);
  EXPECT_THROW(compressedPartNumber(catalog_, -1), common::FatalError);
  QuantumSlot slot;
  EXPECT_THROW(completeFromCatalog(catalog_, 256, slot), common::FatalError);
  // The module to complete is found in the plant's checked tables.
  const auto plant = std::make_unique<Plant>();
  // Bus, drop, rack and slot each check their own subscript, so a wrong number throws at its own
  // level.
  EXPECT_THROW(plant->buses[11], common::FatalError);
  EXPECT_THROW(plant->buses[1].drop[65], common::FatalError);
  EXPECT_THROW(plant->buses[1].drop[1].rack[3], common::FatalError);
  EXPECT_THROW(plant->buses[1].drop[1].rack[1].slot[17], common::FatalError);
}

// The loop ends with index 255 filled and the count at 256, which leaves no entry for one more
// row.
TEST_F(CatalogTest, AppendingBeyondIndex255IsFatal) {
  ModuleCatalog qlist;
  while (qlist.count <= kMaxCatalog) qlist.add(CatalogEntry{"X", "", "", 0, 0, 0, 0, 0});
  EXPECT_EQ(qlist.count, 256);
  EXPECT_THROW(qlist.add(CatalogEntry{}), common::FatalError);
}

// The project's 140NOM21200 differs from row 1's compressed 140NOM2XX00, so the identifier 268 is
// what leads to the row. The slot then takes the row's text with its blanks, not the compressed
// form.
TEST_F(CatalogTest, NomFoundByIdentifierTakesTheCatalogPartNumber) {
  QuantumSlot slot;
  slot.family = "Communication";
  slot.partNumber = "140NOM21200";
  slot.moduleID = 268;
  slot.inputFormatDPM = 1;
  slot.outputFormatSimple = 1;
  const int32_t index = findByModuleId(catalog_, slot.moduleID);
  // Stops at a wrong row, since the checks below would then compare another module's values.
  ASSERT_EQ(index, 1);
  completeFromCatalog(catalog_, index, slot);
  EXPECT_EQ(slot.partNumber, "140 NOM 2XX 00");
  EXPECT_EQ(slot.family, "Communication");
  EXPECT_EQ(slot.moduleID, 268);
  EXPECT_EQ(slot.inputFormatDPM, 1);  // the project's format values stay
  EXPECT_EQ(slot.inputFormatSimple, 0);
  EXPECT_EQ(slot.outputFormatDPM, 0);
  EXPECT_EQ(slot.outputFormatSimple, 1);
  EXPECT_EQ(slot.description, "MN1 MB+");
}

// Here moduleID is 0, so the format values come from the row, in contrast to the NOM above, whose
// identifier was set.
TEST_F(CatalogTest, ModuleWithoutIdentifierIsCompletedFromItsRow) {
  QuantumSlot slot;
  slot.partNumber = "140DAI34000";
  const int32_t index = findByPartNumber(catalog_, slot.partNumber);
  ASSERT_EQ(index, 25);
  completeFromCatalog(catalog_, index, slot);
  EXPECT_EQ(slot.partNumber, "140DAI34000");  // found by part number: kept
  EXPECT_EQ(slot.family, "Discrete");
  EXPECT_EQ(slot.moduleID, 27);
  EXPECT_EQ(slot.inputNumber, 2);
  EXPECT_EQ(slot.outputNumber, 0);
  EXPECT_EQ(slot.inputFormatSimple, 1);
  EXPECT_EQ(slot.inputFormatDPM, 0);
  EXPECT_EQ(slot.outputFormatSimple, 0);
  EXPECT_EQ(slot.outputFormatDPM, 0);
  EXPECT_EQ(slot.description, "AC IN 24V 16x1");
}

// Each value is judged on its own: the family and the 6 input bytes stay, while the output count
// of 0 counts as not set and becomes 1. The description is the exception, as the row's text
// replaces it even when it is filled.
TEST_F(CatalogTest, ProjectValuesThatAreSetStay) {
  QuantumSlot slot;
  slot.family = "Custom";
  slot.partNumber = "140DDM39000";
  slot.inputNumber = 6;
  slot.description = "old";
  completeFromCatalog(catalog_, findByPartNumber(catalog_, slot.partNumber), slot);
  EXPECT_EQ(slot.family, "Custom");
  EXPECT_EQ(slot.inputNumber, 6);
  EXPECT_EQ(slot.outputNumber, 1);  // 0 in the project: the catalog's
  EXPECT_EQ(slot.outputFormatSimple, 1);
  EXPECT_EQ(slot.description, "DC IN/OUT 24V 16/8");
}

}  // namespace
}  // namespace trevanta
