// The sizes of the data types that located variables and structure members
// may have: the elementary types, the strings met so far and the project's
// own data types, learnt from their definitions. Every type is taken as
// aligned to at most 2 bytes: a word-aligned type starts on an even byte
// offset inside a structure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/fixed_table.h"

namespace trevanta {

struct TypeRow {
  std::string name;          // upper case
  int64_t size = 0;          // bytes; sizes of types built from huge arrays stay at the 64-bit end
  bool wordAligned = false;  // odd sizes rounded up inside structures
  bool sizeKnown = true;     // false: `size` is only the part that is known
};

struct TypeTable {
  static constexpr int kLastRow = 200;

  /// A table holding the start rows.
  TypeTable();

  common::FixedTable<TypeRow, kLastRow> rows{"vars"};
  int32_t used = 0;  // rows filled so far, from row 0 on
};

/// Stores a row at the next free index; returns the number of rows used.
int32_t addType(TypeTable& table, std::string_view name, int64_t size, bool wordAligned,
                bool sizeKnown = true);

/// The first row from 1 on named `name`. A "STRING[n]" not yet known is
/// added with n bytes. 0 when the type is unknown.
int32_t findType(TypeTable& table, std::string_view name);

/// The bytes a row takes as an array element or structure member.
int64_t memberSize(const TypeTable& table, int32_t row);

/// What a type takes in memory.
struct TypeSize {
  int64_t bytes = 0;         // the whole size when `known`, else the bytes that are known
  bool known = true;         // false when a part of the type has no size that can be known
  bool wordAligned = false;  // starts on an even byte offset inside a structure
};

/// The size of a type as a variable's or member's type text writes it: a
/// type name of the table (any case, blanks around it; "STRING[n]" may have
/// blanks around its brackets), or "ARRAY[l..h, l..h...] OF element" with
/// "ARRAY" and "OF" in any case, blanks around "[", "..", ",", "]" and
/// "OF", and an element that is itself any type text. An array counts every
/// dimension. A type the table does not hold (a function block, a data type
/// not yet learnt), or array bounds that are not whole numbers or are
/// reversed, make the size unknown; what is known of it is still counted.
/// A "STRING[n]" takes n + 1 bytes, its characters and the end mark; one
/// not yet in the table is added to it, as by `findType`. Sizes saturate at
/// the 64-bit end.
TypeSize typeSize(TypeTable& table, std::string_view type);

/// The size of a structure, its members added in their order: a
/// word-aligned member starts on an even offset, and a structure that holds
/// one is word-aligned and has an even size. A structure without members
/// has 0 bytes and counts as word-aligned.
class StructureSize {
 public:
  void addMember(const TypeSize& member);
  TypeSize size() const;

 private:
  int64_t bytes_ = 0;
  bool known_ = true;
  bool wordAligned_ = false;
  bool empty_ = true;
};

/// The %MW words that `bytes` bytes take: half of them, rounded up.
int64_t wordsOfBytes(int64_t bytes);

/// The words a located %MW variable of type size `size` reserves from its
/// first word: its words, and at least that first word when the size is
/// not known (a known size of 0 takes none).
int64_t locatedWords(const TypeSize& size);

/// The first word of a located address "%MWi" (any case; also a bit of a
/// word, "%MWi.b"): the digits after "%MW", blanks before them skipped, up
/// to the first character that is not a digit; 0 without digits. A number
/// beyond the register space reads as a number beyond it, never as a
/// smaller one. None when the address is not a %MW address.
std::optional<int64_t> locatedFirstWord(std::string_view address);

}  // namespace trevanta
