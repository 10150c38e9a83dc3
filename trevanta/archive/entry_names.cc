#include "trevanta/archive/entry_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "common/text.h"
#include "trevanta/archive/host.h"

namespace trevanta {
namespace {

bool isAbsoluteName(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

bool hasParentComponent(std::string_view name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t stop = name.find_first_of("/\\", start);
    if (stop == std::string_view::npos) stop = name.size();
    if (name.substr(start, stop - start) == "..") return true;
    start = stop + 1;
  }
  return false;
}

// Characters that no Windows file name holds: a ":" would put the content
// into a hidden stream of another file, where packing would not find it.
bool isForbiddenInNames(char c) {
  return static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*", c) != nullptr;
}

// Whether Windows would make another name of the component `component`, or
// take it for a device: it drops a full stop or blank at a name's end, and
// the names of its devices, before any full stop and with trailing blanks
// dropped, name the device in any folder ("nul.txt" too).
bool isChangedByWindows(std::string_view component) {
  if (component.empty() || component == ".") return false;
  if (component.back() == '.' || component.back() == ' ') return true;
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  const std::string upper = common::upperCase(stem);
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::find(std::begin(kDevices), std::end(kDevices), upper) != std::end(kDevices)) return true;
  if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) {
    return false;
  }
  // COM1 to COM9, and COM with a superscript 1, 2 or 3 (in UTF-8); LPT alike.
  const std::string_view number = std::string_view(upper).substr(3);
  return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool hasComponentChangedByWindows(std::string_view name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t stop = name.find_first_of("/\\", start);
    if (stop == std::string_view::npos) stop = name.size();
    if (isChangedByWindows(name.substr(start, stop - start))) return true;
    start = stop + 1;
  }
  return false;
}

// The components of the entry or file `name` as the host finds them: "DTM/
// TOPOLOGY.XML" in upper case, as the host matches names ignoring case.
std::vector<std::string> placeComponents(std::string_view name) {
  std::vector<std::string> components;
  size_t start = 0;
  while (start <= name.size()) {
    size_t stop = name.find_first_of("/\\", start);
    if (stop == std::string_view::npos) stop = name.size();
    const std::string_view component = name.substr(start, stop - start);
    if (!component.empty() && component != ".") {
      components.push_back(archive_host::nameKey(component));
    }
    start = stop + 1;
  }
  return components;
}

}  // namespace

bool isSeparatorChar(char c) { return c == '/' || c == '\\'; }

std::string refusal(std::string_view name) {
  if (name.empty()) return "the archive holds an entry with an empty name";
  if (isAbsoluteName(name) || hasParentComponent(name)) {
    return "the entry '" + std::string(name) + "' would land outside the working folder";
  }
  if (std::any_of(name.begin(), name.end(), isForbiddenInNames)) {
    return "the entry '" + std::string(name) + "' holds a character that file names cannot hold";
  }
  // Such an entry would be another file on Windows than on a POSIX host, or
  // none at all: the new archive would not hold what the input did.
  if (hasComponentChangedByWindows(name)) {
    return "the entry '" + std::string(name) + "' has a name that no Windows file can have";
  }
  return std::string();
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index) {
  constexpr zip_uint32_t kTypeBits = 0170000;  // of a POSIX file mode
  constexpr zip_uint32_t kLinkType = 0120000;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) < 0) return false;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kTypeBits) == kLinkType;
}

std::string placeOf(std::string_view name) {
  std::string place;
  for (const std::string& component : placeComponents(name)) {
    if (!place.empty()) place += '/';
    place += component;
  }
  return place;
}

std::string Places::take(const std::string& name) {
  const std::vector<std::string> components = placeComponents(name);
  const bool isFolder = isSeparatorChar(name.back());
  if (components.empty() && !isFolder) return "the entry '" + name + "' names no file";
  std::string place;
  for (size_t i = 0; i < components.size(); ++i) {
    if (i > 0) place += '/';
    place += components[i];
    const bool last = i + 1 == components.size();
    if (auto file = files_.find(place); file != files_.end()) return clash(file->second, name);
    if (!last || isFolder) {
      folders_.emplace(place, name);
    } else if (auto folder = folders_.find(place); folder != folders_.end()) {
      return clash(folder->second, name);
    } else {
      files_.emplace(place, name);
    }
  }
  return std::string();
}

std::string Places::clash(const std::string& earlier, const std::string& name) {
  return "the entries '" + earlier + "' and '" + name + "' would land in the same place";
}

}  // namespace trevanta
