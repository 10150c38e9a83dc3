// The system's wide calls, each on the path as systemPath() makes it.
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/host_file.h"
#include "common/wide_text.h"

namespace common {
namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";

}  // namespace

fs::path systemPath(const fs::path& path) {
  const std::wstring& text = path.native();
  if (text.empty() || text.rfind(kLongPrefix, 0) == 0) return path;
  // Absolute, with "\" between folders and without "." and ".." components.
  const DWORD size = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(text.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  if (full.rfind(L"\\\\.\\", 0) == 0) return path;                           // a device
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // a share
  return std::wstring(kLongPrefix) + full;
}

std::FILE* openHostFile(const fs::path& path, const char* mode, OpenFailure* failure) {
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  _doserrno = 0;
  std::FILE* file = _wfopen(systemPath(path).c_str(), wideMode.c_str());
  if (file == nullptr && failure != nullptr) {
    // The C runtime keeps the system's own code beside the errno it made of
    // it; a failure that did not come from the system (a bad mode) has none.
    const unsigned long code = _doserrno;
    const bool inUse = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
    *failure = {code != 0 ? code : static_cast<unsigned long>(errno), inUse};
  }
  return file;
}

bool hostEntryExists(const fs::path& path) {
  return GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool listHostFolder(const fs::path& folder, std::vector<std::string>& names) {
  WIN32_FIND_DATAW found;
  const fs::path pattern = systemPath(folder.empty() ? fs::path(L".") : folder) / L"*";
  const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(toUtf8(name));
  } while (FindNextFileW(search, &found));
  const bool read = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return read;
}

}  // namespace common
