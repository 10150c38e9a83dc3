/*
 * Expands a zip archive into a folder and packs a folder into a new zip archive, both through
 * libzip. expandArchive goes through the entries twice: the first pass only checks them, the
 * second writes them out. compressFolder lets writeZip fill a temporary file beside the target and
 * renames it over the target once it is complete. Failures come back as false with a text, which
 * has to be fetched from libzip before the handle concerned is freed.
 */
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/text.h"
#include "trevanta/archive.h"
#include "trevanta/hostpath.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;

// zip_discard drops pending changes, so an early return from writeZip writes no half-built
// archive. The success path has to call zip_close itself.
struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// For the codes of a failed zip_open, which yields no archive to ask for its text. The text is
// copied before zip_error_fini, which may free it.
std::string zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

bool isAbsoluteName(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  // A drive letter counts even without a separator after it, as in "C:a". The cast is needed
  // because isalpha is undefined for negative char values.
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

bool isSeparatorChar(char c) { return c == '/' || c == '\\'; }

// Compares whole components between separators of either kind: "a/../b" and "a\.." match, "a..b/c"
// does not.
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

// Streams one entry through `chunk`, so memory use does not grow with the entry. `chunk` must not
// be empty, because a read of 0 bytes counts as the end. After a failure a partly written target
// may remain.
bool copyEntry(zip_t* archive, zip_uint64_t index, const fs::path& target, std::vector<char>& chunk,
               std::string& error) {
  std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive, index, 0));
  if (!entry) {
    error = zip_strerror(archive);
    return false;
  }
  // The reason is the system's, as the failed call left it (a full disk).
  auto cannotWrite = [&] {
    error = "cannot write " + target.string();
    if (errno != 0) error += std::string(": ") + std::strerror(errno);
    return false;
  };
  // Cleared before each stream operation, so that cannotWrite does not report a stale reason. When
  // the stream fails without setting errno, the message ends after the path.
  errno = 0;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return cannotWrite();
  for (;;) {
    const zip_int64_t got = zip_fread(entry.get(), chunk.data(), chunk.size());
    if (got < 0) {
      error = zip_file_strerror(entry.get());
      return false;
    }
    if (got == 0) break;
    errno = 0;
    if (!out.write(chunk.data(), got)) return cannotWrite();
  }
  errno = 0;
  // Bytes still in the stream's buffer are written here, so a full disk may show only now. Without
  // the check a truncated file would pass for a complete one.
  out.close();
  if (!out) return cannotWrite();
  return true;
}

// Why an entry name cannot be expanded, or empty when it can.
std::string refusal(std::string_view name) {
  // The later steps call name.back(), which is undefined for an empty string, so this case has to
  // be refused first.
  if (name.empty()) return "the archive holds an entry with an empty name";
  if (isAbsoluteName(name) || hasParentComponent(name)) {
    return "the entry '" + std::string(name) + "' would land outside the working folder";
  }
  return std::string();
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) < 0) return false;
  // For entries made on Unix the upper 16 bits hold the file mode: 0xA1FF0000 gives 0xA1FF, octal
  // 0120777, and the mask leaves 0120000, which is S_IFLNK.
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The places that the entries take in the working folder, named by their
// components in upper case ("DTM/TOPOLOGY.XML"), as the host matches names
// ignoring case: two files must not take one place, nor a file and a folder
// (a folder entry, or a folder on the way to an entry). One would replace
// the other, and its content would be lost from the new archive.
class Places {
 public:
  // Takes the places of entry `name`; why it cannot, or empty.
  std::string take(const std::string& name) {
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= name.size()) {
      size_t stop = name.find_first_of("/\\", start);
      if (stop == std::string::npos) stop = name.size();
      const std::string component = name.substr(start, stop - start);
      // Skipping these makes "a//b", "./a/b" and "a/b" the same place, "A/B".
      if (!component.empty() && component != ".")
        components.push_back(common::upperCase(component));
      start = stop + 1;
    }
    const bool isFolder = isSeparatorChar(name.back());
    // A folder entry such as "./" has no components either, but it means the working folder itself
    // and takes no place.
    if (components.empty() && !isFolder) return "the entry '" + name + "' names no file";
    std::string place;
    for (size_t i = 0; i < components.size(); ++i) {
      if (i > 0) place += '/';
      place += components[i];
      const bool last = i + 1 == components.size();
      // Tested for every prefix: after a file "A", the entry "a/b" clashes at its first component.
      // The reverse order, "A/b" and then a file "a", is caught in folders_ below.
      if (auto file = files_.find(place); file != files_.end()) return clash(file->second, name);
      if (!last || isFolder) {
        // emplace keeps the first entry and ignores repeats, so many entries may share one folder.
        folders_.emplace(place, name);
      } else if (auto folder = folders_.find(place); folder != folders_.end()) {
        return clash(folder->second, name);
      } else {
        files_.emplace(place, name);
      }
    }
    return std::string();
  }

 private:
  static std::string clash(const std::string& earlier, const std::string& name) {
    return "the entries '" + earlier + "' and '" + name + "' would land in the same place";
  }

  // No place is in both maps: take returns with a clash before it would add a place to the second
  // one.
  std::unordered_map<std::string, std::string> files_;    // place -> its entry
  std::unordered_map<std::string, std::string> folders_;  // place -> the first entry in it
};

// A new empty file in `folder` whose name begins with `stem` and no other
// file has; empty with a reason when none can be made.
fs::path createUniqueFile(const fs::path& folder, const std::string& stem, std::string& error) {
  std::random_device randomBits;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The dot, eight hex digits and the terminating null need 10 bytes.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(randomBits()));
    const fs::path candidate = folder / (stem + suffix);
    // "x": created here, never an existing file opened.
    if (std::FILE* file = std::fopen(candidate.c_str(), "wbx")) {
      // The empty file stays and holds the name until writeZip fills it.
      std::fclose(file);
      return candidate;
    }
    // Only a name already taken is worth another attempt; a missing folder, for example, would
    // fail each time in the same way.
    if (errno != EEXIST) {
      error = std::strerror(errno);
      return fs::path();
    }
  }
  error = "no unique temporary name is free";
  return fs::path();
}

bool writeZip(const fs::path& folder, const fs::path& archivePath, std::string& error) {
  std::error_code ec;
  std::vector<fs::path> entries;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(it->path());
  }
  if (ec) {
    error = ec.message();
    return false;
  }
  // The order of a directory listing depends on the file system; sorting makes the entry order
  // repeatable and puts a folder before its content.
  std::sort(entries.begin(), entries.end());

  int code = 0;
  ZipHandle archive(zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
  if (!archive) {
    error = zipErrorText(code);
    return false;
  }
  for (const fs::path& entry : entries) {
    const std::string name = entry.lexically_relative(folder).generic_string();
    if (fs::is_directory(entry, ec)) {
      if (zip_dir_add(archive.get(), name.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
        error = zip_strerror(archive.get());
        return false;
      }
      continue;
    }
    // The source only refers to the file from offset 0 to its end (-1). Its data is read during
    // zip_close, so the files must stay in place until then.
    zip_source_t* source = zip_source_file(archive.get(), entry.c_str(), 0, -1);
    if (source == nullptr) {
      error = zip_strerror(archive.get());
      return false;
    }
    const zip_int64_t index =
        zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      // zip_file_add takes over the source only when it succeeds; after a failure it still has to
      // be freed here.
      zip_source_free(source);
      error = zip_strerror(archive.get());
      return false;
    }
    // Level 1 is deflate's fastest setting, which trades size for time.
    if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 1) < 0) {
      error = zip_strerror(archive.get());
      return false;
    }
  }
  // The files are compressed and written here, so a read error or a full disk shows up at this
  // point. After a failure the archive is still open, and ZipCloser discards it.
  if (zip_close(archive.get()) < 0) {
    error = zip_strerror(archive.get());
    return false;
  }
  (void)archive.release();  // zip_close freed it
  return true;
}

}  // namespace

bool copyFileOver(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) {
    error = "no such file";
    return false;
  }
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  return true;
}

void removeQuietly(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

bool expandArchive(const fs::path& archivePath, const fs::path& folder, std::string& error) {
  int code = 0;
  ZipHandle archive(zip_open(archivePath.c_str(), ZIP_RDONLY, &code));
  if (!archive) {
    error = zipErrorText(code);
    return false;
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  std::vector<std::string> names;
  Places places;
  bool hasProject = false;
  // All entries are checked before anything is written, so an archive refused here leaves the
  // folder untouched.
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
    if (name == nullptr) {
      error = zip_strerror(archive.get());
      return false;
    }
    // `error` serves as the verdict, and each check runs only while it is empty; places.take
    // relies on refusal having excluded an empty name.
    error = refusal(name);
    if (error.empty() && isSymbolicLink(archive.get(), static_cast<zip_uint64_t>(i))) {
      error = "the entry '" + std::string(name) + "' is a symbolic link";
    }
    if (error.empty()) error = places.take(name);
    if (!error.empty()) return false;
    if (common::equalIgnoringCase(name, "unitpro.xef")) hasProject = true;
    names.emplace_back(name);
  }
  if (!hasProject) {
    error = "the archive holds no unitpro.xef";
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  HostTree tree(folder);
  std::unordered_set<std::string> madeFolders;  // folders known to exist
  auto makeFolder = [&](const fs::path& path) {
    // Spares a system call for each further entry in the same folder.
    if (madeFolders.count(path.native()) != 0) return true;
    fs::create_directories(path, ec);
    if (ec) {
      error = ec.message();
      return false;
    }
    madeFolders.insert(path.native());
    return true;
  };
  std::vector<char> chunk(1 << 16);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const bool isFolder = isSeparatorChar(name.back());
    const fs::path target = tree.resolve(name);
    // The parent is made for a file too, because an archive may have no entry for a folder or list
    // it after its files.
    if (!makeFolder(isFolder ? target : target.parent_path())) return false;
    // `i` is also the index in the archive, since the first pass stored a name for every entry or
    // returned.
    if (!isFolder && !copyEntry(archive.get(), i, target, chunk, error)) return false;
  }
  return true;
}

bool compressFolder(const fs::path& folder, const fs::path& archivePath, std::string& error) {
  // For "out.zef" the name is like ".out.zef.0012ab34". Being in the same folder, it can be
  // renamed over the target without crossing file systems.
  const fs::path temporary =
      createUniqueFile(archivePath.parent_path(), "." + archivePath.filename().string(), error);
  if (temporary.empty()) return false;
  std::error_code ec;
  if (writeZip(folder, temporary, error)) {
    fs::rename(temporary, archivePath, ec);
    if (!ec) return true;
    error = ec.message();
  }
  // Reached after a failed packing or a failed rename. The outcome of the removal goes to `ec`, so
  // `error` keeps the first reason.
  fs::remove(temporary, ec);
  return false;
}

}  // namespace trevanta
