// Windows side of the archive layer's file operations: the system's wide
// calls on "\\?\" paths, and Windows errors told as errno values, so that
// both hosts give the same reasons.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/text.h"
#include "common/wide_text.h"
#include "trevanta/archive/host.h"

namespace trevanta::archive_host {
namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";

int errnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return EINVAL;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    default:
      return EIO;
  }
}

std::string lastErrorText() { return errorText(errnoOf(GetLastError())); }

DWORD attributesOf(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

bool isFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Calls `visit` with each entry of `folder` but "." and ".."; false with
// the system's reason when the folder cannot be read.
template <typename Visit>
bool forEachEntry(const fs::path& folder, Visit visit, std::string& error) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;  // nothing in it
    error = lastErrorText();
    return false;
  }
  bool read = true;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") visit(name, found.dwFileAttributes);
  } while (FindNextFileW(search, &found));
  if (GetLastError() != ERROR_NO_MORE_FILES) {
    error = lastErrorText();
    read = false;
  }
  FindClose(search);
  return read;
}

bool listBelow(const fs::path& folder, const fs::path& relative, std::vector<TreeEntry>& entries,
               std::string& error) {
  std::vector<fs::path> subfolders;
  const bool read = forEachEntry(
      relative.empty() ? folder : folder / relative,
      [&](std::wstring_view name, DWORD attributes) {
        const fs::path entry = relative / fs::path(std::wstring(name));
        entries.push_back({entry, isFolder(attributes)});
        if (isFolder(attributes) && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
          subfolders.push_back(entry);
        }
      },
      error);
  if (!read) return false;
  for (const fs::path& subfolder : subfolders) {
    if (!listBelow(folder, subfolder, entries, error)) return false;
  }
  return true;
}

// The folder above `path`, or empty at the top of a "\\?\" path.
fs::path parentOf(const fs::path& path) {
  const std::wstring& text = path.native();
  const size_t separator = text.find_last_of(L'\\');
  if (separator == std::wstring::npos || separator <= kLongPrefix.size() + 2) return fs::path();
  return fs::path(text.substr(0, separator));
}

}  // namespace

bool ReadOnlyFile::open(const fs::path& path, int& error) {
  close();
  // Others may read, write, rename and remove the file meanwhile: the input
  // archive stays open from its expansion to the packing, and it is the
  // user's file all along.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = errnoOf(GetLastError());
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  return true;
}

void ReadOnlyFile::close() {
  if (handle_ != kClosed) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kClosed;
}

int64_t ReadOnlyFile::readAt(uint64_t offset, void* buffer, size_t length, int& error) const {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD wanted = static_cast<DWORD>(std::min<size_t>(length, DWORD{1} << 30));
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, wanted, &got, &at)) {
    const DWORD code = GetLastError();
    if (code == ERROR_HANDLE_EOF) return 0;
    error = errnoOf(code);
    return -1;
  }
  return got;
}

bool ReadOnlyFile::identify(FileIdentity& identity) const {
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandle(file, &info) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
    return false;
  }
  // FILETIME counts 100 ns from 1601; time_t seconds from 1970.
  constexpr int64_t kTicksPerSecond = 10000000;
  constexpr int64_t kTicksTo1970 = INT64_C(116444736000000000);
  const int64_t written = static_cast<int64_t>(uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32 |
                                               info.ftLastWriteTime.dwLowDateTime);
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  identity.size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  identity.written = written;
  identity.changed = basic.ChangeTime.QuadPart;
  identity.mtime = static_cast<std::time_t>((written - kTicksTo1970) / kTicksPerSecond);
  identity.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                     GetFileType(file) == FILE_TYPE_DISK;
  // As the POSIX build packs a file of its umask's usual permissions.
  const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  identity.unixMode = identity.regular ? (readOnly ? 0100444u : 0100644u) : 040755u;
  return true;
}

bool makeNewFolder(const fs::path& path, int& error) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  error = errnoOf(GetLastError());
  return false;
}

bool makeFolders(const fs::path& path, std::string& error) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  DWORD code = GetLastError();
  if (code == ERROR_PATH_NOT_FOUND) {
    const fs::path parent = parentOf(path);
    if (!parent.empty() && !makeFolders(parent, error)) return false;
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    code = GetLastError();
  }
  if (code == ERROR_ALREADY_EXISTS && isFolder(attributesOf(path))) return true;
  error = errorText(errnoOf(code));
  return false;
}

bool renameOver(const fs::path& from, const fs::path& to, std::string& error) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  error = lastErrorText();
  return false;
}

void removeTree(const fs::path& path) {
  const DWORD attributes = attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (!isFolder(attributes)) {
    DeleteFileW(path.c_str());
    return;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    std::vector<fs::path> inside;
    std::string ignored;
    forEachEntry(
        path, [&](std::wstring_view name, DWORD) { inside.push_back(path / std::wstring(name)); },
        ignored);
    for (const fs::path& entry : inside) removeTree(entry);
  }
  RemoveDirectoryW(path.c_str());
}

bool isHeldOpen(const fs::path& path) {
  // Opened for removal, sharing everything: refused only while another
  // handle of the file does not share its removal.
  const HANDLE file =
      CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  const DWORD code = GetLastError();
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

bool listTree(const fs::path& folder, std::vector<TreeEntry>& entries, std::string& error) {
  return listBelow(folder, fs::path(), entries, error);
}

std::string nameKey(std::string_view component) {
  const std::wstring wide = common::toWide(component);
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), size,
                                   nullptr, 0, nullptr, nullptr, 0);
  std::wstring upper(static_cast<size_t>(length), L'\0');
  if (length == 0 || LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), size,
                                   upper.data(), length, nullptr, nullptr, 0) != length) {
    return common::upperCase(component);
  }
  return common::toUtf8(upper);
}

std::string errorText(int error) { return std::strerror(error); }

bool seekStream(std::FILE* stream, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) {
    errno = EINVAL;
    return false;
  }
  return _fseeki64(stream, static_cast<__int64>(offset), SEEK_SET) == 0;
}

}  // namespace trevanta::archive_host
