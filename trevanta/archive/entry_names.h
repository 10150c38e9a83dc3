// The names of an archive's entries: why one is refused (a name that would
// land outside the working folder, a character or a name that no Windows file
// can have) and the place in the working folder where one lands, as the host
// finds names.
#pragma once

#include <zip.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace trevanta {

/// Whether `c` separates folders in an entry name.
bool isSeparatorChar(char c);

/// Why an entry name cannot be expanded, or empty when it can.
std::string refusal(std::string_view name);

/// Whether the entry `index` of `archive` is a symbolic link.
bool isSymbolicLink(zip_t* archive, zip_uint64_t index);

/// The place of the file `name` in the working folder: its components as the
/// host finds them, joined by "/".
std::string placeOf(std::string_view name);

// The places that the entries take in the working folder, named by their
// components as the host finds them: two files must not take one place, nor
// a file and a folder (a folder entry, or a folder on the way to an entry).
// One would replace the other, and its content would be lost from the new
// archive.
class Places {
 public:
  // Takes the places of entry `name`; why it cannot, or empty.
  std::string take(const std::string& name);

 private:
  static std::string clash(const std::string& earlier, const std::string& name);

  std::unordered_map<std::string, std::string> files_;    // place -> its entry
  std::unordered_map<std::string, std::string> folders_;  // place -> the first entry in it
};

}  // namespace trevanta
