#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/text.h"
#include "trevanta/archive/host.h"

namespace trevanta::archive_host {

namespace fs = std::filesystem;

bool ReadOnlyFile::open(const fs::path& path, int& error) {
  close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  handle_ = fd;
  return true;
}

void ReadOnlyFile::close() {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
  handle_ = kClosed;
}

int64_t ReadOnlyFile::readAt(uint64_t offset, void* buffer, size_t length, int& error) const {
  const ssize_t got =
      ::pread(static_cast<int>(handle_), buffer, length, static_cast<off_t>(offset));
  if (got < 0) error = errno;
  return got;
}

bool ReadOnlyFile::identify(FileIdentity& identity) const {
  struct stat info {};
  if (::fstat(static_cast<int>(handle_), &info) != 0) return false;
  identity.volume = static_cast<uint64_t>(info.st_dev);
  identity.index = static_cast<uint64_t>(info.st_ino);
  identity.size = static_cast<uint64_t>(info.st_size);
  identity.written = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  identity.changed = static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  identity.mtime = info.st_mtime;
  identity.unixMode = static_cast<uint32_t>(info.st_mode);
  identity.regular = S_ISREG(info.st_mode);
  return true;
}

bool makeNewFolder(const fs::path& path, int& error) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  error = errno;
  return false;
}

bool makeFolders(const fs::path& path, std::string& error) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) error = ec.message();
  return !ec;
}

bool renameOver(const fs::path& from, const fs::path& to, std::string& error) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  error = std::strerror(errno);
  return false;
}

void removeTree(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

bool isHeldOpen(const fs::path&) { return false; }

bool listTree(const fs::path& folder, std::vector<TreeEntry>& entries, std::string& error) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    entries.push_back({it->path().lexically_relative(folder), it->is_directory(kind)});
  }
  if (ec) error = ec.message();
  return !ec;
}

std::string nameKey(std::string_view component) { return common::upperCase(component); }

std::string errorText(int error) { return std::strerror(error); }

bool seekStream(std::FILE* stream, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) {
    errno = EINVAL;
    return false;
  }
  return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

}  // namespace trevanta::archive_host
