/*
 * Keeps a built-in table of I/O modules and uses it to fill the gaps in a rack slot's data.
 * Constructing a catalog copies the table into it row by row, and further rows can be appended
 * afterwards. A caller turns a part number or a numeric identifier into a row index with one of
 * the two lookups, then hands that index and a slot to the completion step. The lookups answer -1
 * when nothing matches, and the completion step does not test for that, so the caller has to stop
 * there. Apart from appending, the functions only read the catalog.
 */
#include "trevanta/model/module_catalog.h"

namespace trevanta {
namespace {

// The built-in rows, in catalog order from row 1. Rows may share a part
// number or an identifier; the lookups find the first.
const CatalogEntry kBuiltInRows[] = {
    {"140 NOM 2XX 00", "MN1 MB+", "Communication", 268, 0, 0, 0, 0},
    {"140 NOE 771 00", "Ethernet TCPIP, Basic Web Server", "Communication", 269, 0, 0, 0, 0},
    {"140 NOE 771 01", "Ethernet TCPIP, Basic Web Server", "Communication", 0, 0, 0, 0, 0},
    {"140 NOE 771 10", "Ethernet TCPIP, Configurable Web Server", "Communication", 270, 0, 0, 0, 0},
    {"140 NOE 771 11", "Ethernet TCPIP, Configurable Web Server", "Communication", 0, 0, 0, 0, 0},
    {"140 CRA 21X X0", "DIO DROP END", "Communication", 265, 4, 0, 0, 0},
    {"140 ACI 030 00", "AN IN 8CH UNIPOLAR", "Analog", 258, 18, 0, 0, 0},
    {"140 ACI 040 00", "AN IN 16CH CURR", "Analog", 294, 34, 0, 0, 0},
    {"140 ACO 020 00", "AN OUT 4CH CURR", "Analog", 259, 0, 0, 8, 0},
    {"140 ACO 130 00", "AN OUT 8CH CURR", "Analog", 293, 0, 0, 16, 0},
    {"140 ACO 130 00", "AN OUT 8CH CURR", "Analog", 293, 0, 0, 16, 0},
    {"140 AII 330 00", "IS AN IN", "Analog", 305, 20, 0, 0, 0},
    {"140 AII 330 10", "IS AN IN 8CH CURR", "Analog", 304, 18, 0, 0, 0},
    {"140 AIO 330 00", "IS AN OUT", "Analog", 306, 0, 0, 16, 0},
    {"140 AMM 090 00", "AN 4CH IN/2CH OUT", "Analog", 277, 10, 0, 4, 0},
    {"140 ARI 030 10", "RTD IN 8CH", "Analog", 266, 18, 0, 0, 0},
    {"140 ATI 030 00", "TC IN 8CH", "Analog", 263, 20, 0, 0, 0},
    {"140 AVI 030 00", "AN IN 8CH BIPOLAR", "Analog", 262, 18, 0, 0, 0},
    {"140 AVO 020 00", "AN OUT 4CH VOLT", "Analog", 260, 0, 0, 8, 0},
    {"140 EIA 921 00", "AS-I 1 Channel", "Communication", 316, 26, 0, 18, 0},
    {"140 EHC 105 00", "HI SPED CNT 5CH", "Counting", 465, 24, 0, 26, 0},
    {"140 EHC 202 00", "HI SPEED CNT 2CH", "Counting", 261, 12, 0, 12, 0},
    {"140 MSB 101 00", "MOTION INC ENC 1AX", "Motion", 272, 12, 128, 12, 128},
    {"140 MSC 101 00", "MOTION ENC/RES 1AX", "Motion", 273, 12, 128, 12, 128},
    {"140 DAI 340 00", "AC IN 24V 16x1", "Discrete", 27, 2, 160, 0, 0},
    {"140 DAI 353 00", "AC IN 24V 4x8", "Discrete", 7, 4, 160, 0, 0},
    {"140 DAI 440 00", "AC IN 48V 16x1", "Discrete", 31, 2, 160, 0, 0},
    {"140 DAI 453 00", "AC IN 48V 4x8", "Discrete", 19, 4, 160, 0, 0},
    {"140 DAI 540 00", "AC IN 115V 16x1", "Discrete", 15, 2, 160, 0, 0},
    {"140 DAI 543 00", "AC IN 115V 2x8", "Discrete", 28, 2, 160, 0, 0},
    {"140 DAI 553 00", "AC IN 115V 4x8", "Discrete", 3, 4, 160, 0, 0},
    {"140 DAI 740 00", "AC IN 230V 16x1", "Discrete", 11, 2, 160, 0, 0},
    {"140 DAI 753 00", "AC IN 230V 4x8", "Discrete", 67, 4, 160, 0, 0},
    {"140 DAM 590 00", "AC IN/OUT 115V 16x8", "Discrete", 22, 2, 160, 1, 160},
    {"140 DAO 840 00", "AC OUT 24-230V 16x1", "", 2, 0, 0, 2, 160},
    {"140 DAO 840 10", "AC OUT 24-115V 16x1", "Discrete", 66, 0, 0, 2, 160},
    {"140 DAO 842 10", "AC OUT 100-230V 4x4", "Discrete", 5, 0, 0, 2, 160},
    {"140 DAO 842 20", "AC OUT 24-48V 4x4", "Discrete", 21, 0, 0, 2, 160},
    {"140 DAO 853 00", "AC OUT 24-230V 4x8", "Discrete", 68, 0, 0, 4, 160},
    {"140 DDI 153 10", "DC IN 5V 4x8", "Discrete", 32, 4, 160, 0, 0},
    {"140 DDI 353 00", "DC IN 24V 4x8", "Discrete", 6, 4, 160, 0, 0},
    {"140 DDI 353 10", "24VDC IN TRUE LOW", "Discrete", 64, 4, 160, 0, 0},
    {"140 DDI 364 00", "DC INPUT 24V DC 6x16 SINK", "Discrete", 345, 12, 128, 0, 0},
    {"140 DDI 673 00", "125VDC IN 24PT 3x8", "Discrete", 244, 4, 160, 0, 0},
    {"140 DDI 841 00", "DC IN 10-60V 8x2", "Discrete", 18, 2, 160, 0, 0},
    {"140 DDI 853 00", "DC IN 10-60V 4x8", "Discrete", 17, 4, 160, 0, 0},
    {"140 DDM 390 00", "DC IN/OUT 24V 16/8", "Discrete", 20, 2, 160, 1, 160},
    {"140 DDM 690 00", "125VDC 4I/4O HPO", "Discrete", 242, 1, 160, 1, 160},
    {"140 DDO 153 10", "DC OUT 5V 4x8", "Discrete", 33, 0, 0, 4, 160},
    {"140 DDO 353 00", "DC OUT 24V 4x8", "Discrete", 4, 0, 0, 4, 160},
    {"140 DDO 353 01", "DC Output 24V DC 4x8 source", "Discrete", 40, 0, 0, 4, 160},
    {"140 DDO 353 10", "24VDC OUT TRUE LOW", "Discrete", 65, 0, 0, 4, 160},
    {"140 DDO 364 00", "DC Output 24V DC 6x16 source", "Discrete", 314, 0, 0, 12, 128},
    {"140 DDO 843 00", "DC OUT 10-60V 2x8", "Discrete", 16, 0, 0, 2, 160},
    {"140 DDO 885 00", "125VDC OUT 2x6", "Discrete", 23, 2, 160, 2, 160},
    {"140 DII 330 00", "I.S. DIGITAL INPUT", "Discrete", 51, 1, 160, 0, 0},
    {"140 DIO 330 00", "I.S. DIGITAL OUTPUT", "Discrete", 52, 0, 0, 1, 160},
    {"140 DRA 840 00", "RELAY OUT 16x1 NO", "Discrete", 12, 0, 0, 2, 160},
    {"140 DRC 830 00", "RELAY OUT 8x1 NO/NC", "Discrete", 8, 0, 0, 1, 160},
    {"140 DSI 353 00", "SUPERVISED 24V DC INPUT", "Discrete", 336, 8, 160, 0, 0},
    {"140 DVO 853 00", "VERIFIED OUTPUT 10-30V", "Discrete", 315, 4, 160, 4, 128},
    {"140 SACQ DNET 010", "AVG DeviceNet 8/8", "Third Party", 313, 16, 0, 16, 0},
    {"140 SACQ DNET 010", "AVG DeviceNet 30/32", "Third Party", 320, 60, 0, 64, 0},
    {"140 AUI 040 00", "Spectrum 16ch Input", "Third Party", 1060, 60, 0, 64, 0},
    {"140 GPS 100 00", "Monaghan GPS", "Third Party", 307, 12, 0, 6, 0},
    {"140 SER x53 00", "Monaghan SER", "Third Party", 302, 8, 160, 8, 160},
    {"140 AMCI 1831Q 6I/10O", "AMCI Resolver", "Third Party", 323, 6, 0, 10, 0},
    {"140 AMCI 1832Q 12I/10O", "AMCI Resolver", "Third Party", 323, 12, 0, 10, 0},
    {"140 AMCI 1833Q 18I/10O", "AMCI Resolver", "Third Party", 324, 18, 0, 10, 0},
    {"140 AMCI 1834Q 24I/10O", "AMCI Resolver", "Third Party", 324, 12, 0, 10, 0},
    {"140 AMCI 1841Q 6I/10O", "AMCI Resolver", "Third Party", 323, 6, 0, 10, 0},
    {"140 AMCI 1842Q 12I/10O", "AMCI Resolver", "Third Party", 323, 12, 0, 10, 0},
    {"140 AMCI 1843Q 18I/10O", "AMCI Resolver", "Third Party", 324, 18, 0, 10, 0},
    {"140 AMCI 1844Q 24I/10O", "AMCI Resolver", "Third Party", 324, 24, 0, 10, 0},
    {"140 AMCI 1861Q 8I/20O", "AMCI Resolver", "Third Party", 326, 8, 0, 20, 0},
    {"140 AMCI 1863Q 16I/20O", "AMCI Resolver", "Third Party", 326, 16, 0, 20, 0},
    {"140 ESI 062 10", "ASCII I/F 2CH", "Expert", 276, 24, 0, 24, 0},
    {"140 KX21", "Calvessa KX21", "Third Party", 295, 60, 0, 64, 0},
    {"140 KX22", "Calvessa ASi Master", "Third Party", 356, 60, 0, 64, 0},
    {"140 KX23", "Calvessa Seriplex Master", "Third Party", 303, 60, 0, 64, 0},
    {"GENANAIO", "Generic Analog IO", "Third Party", 0, 0, 0, 0, 0},
    {"GENIO", "Generic IO", "Third Party", 0, 0, 0, 0, 0},
};

}  // namespace

// Goes through add() so that built-in rows and rows appended later are stored and counted the same
// way. Table order becomes index order, which decides the winner when rows share a key.
ModuleCatalog::ModuleCatalog() {
  for (const CatalogEntry& row : kBuiltInRows) add(row);
}

// Appends without looking for an equal row. A later duplicate is stored but stays hidden from the
// lookups, so adding a row cannot override an earlier one with the same key.
void ModuleCatalog::add(const CatalogEntry& row) {
  // The row goes in at the old count, which becomes its index; counting up afterwards brings it
  // into the range the lookups scan.
  entry[count] = row;
  ++count;
}

// Removes the spaces and nothing else: "140 DAI 340 00" becomes "140DAI34000". Letter case and
// other characters stay. The index must be that of an existing row, as it is not checked here.
std::string compressedPartNumber(const ModuleCatalog& qlist, int32_t index) {
  std::string compressed;
  for (char c : qlist.entry[index].partNumber) {
    if (c != ' ') compressed.push_back(c);
  }
  return compressed;
}

// Expects the part number already without spaces, since only the catalog side is compressed before
// comparing. "140ACO13000" finds the first of its two rows, while "140 ACO 130 00" gives -1. The
// comparison is exact, including case.
int32_t findByPartNumber(const ModuleCatalog& qlist, std::string_view partNumber) {
  for (int32_t i = 0; i < qlist.count; ++i) {
    if (compressedPartNumber(qlist, i) == partNumber) return i;
  }
  return -1;
}

// An identifier need not name one module: 323 belongs to several AMCI rows and yields the 1831Q
// one. Looking up 0 does not fail either, because some rows carry 0; it returns the first of them,
// the 140 NOE 771 01. A caller for whom 0 means "not known" has to test for it first.
int32_t findByModuleId(const ModuleCatalog& qlist, int32_t moduleID) {
  for (int32_t i = 0; i < qlist.count; ++i) {
    if (qlist.entry[i].moduleID == moduleID) return i;
  }
  return -1;
}

// Fills what the slot leaves empty or zero and keeps most of what it already has; the part number
// and the description follow rules of their own. The index must be a valid row, not the -1 of a
// failed lookup.
void completeFromCatalog(const ModuleCatalog& qlist, int32_t index, QuantumSlot& target) {
  const CatalogEntry& row = qlist.entry[index];
  // Reduces a masked flag to exactly 1 or 0. With flags 160 (128 + 32), testing 32 gives 1 and
  // testing 8 gives 0; with 128 both give 0.
  auto bit = [](int32_t flags, int32_t value) { return (flags & value) != 0 ? 1 : 0; };

  if (target.family.empty()) target.family = row.family;
  // A slot that holds the compressed spelling keeps it, so it can still be found by part number.
  // Any other text, an empty one included, is replaced by the catalog's spelling with its spaces.
  if (target.partNumber != compressedPartNumber(qlist, index)) target.partNumber = row.partNumber;
  // The four format fields are taken only together with the identifier. A slot that came with its
  // own identifier keeps its formats, even if they are all 0.
  if (target.moduleID == 0) {
    target.moduleID = row.moduleID;
    target.inputFormatDPM = bit(row.inFlags, 8);
    target.inputFormatSimple = bit(row.inFlags, 32);
    target.outputFormatDPM = bit(row.outFlags, 8);
    target.outputFormatSimple = bit(row.outFlags, 32);
  }
  // Zero counts as not set, separately for each direction, so a slot can keep its own input number
  // and still take the output number from the row.
  if (target.inputNumber == 0) target.inputNumber = row.inByteCount;
  if (target.outputNumber == 0) target.outputNumber = row.outByteCount;
  // Unlike the fields above, this replaces whatever description the slot had.
  target.description = row.description;
}

}  // namespace trevanta
