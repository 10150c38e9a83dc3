// What a complete expansion of the input archive holds until the packing:
// the archive, open, the members that the packing may copy as they are, and
// the files deflated while the run wrote them.
#pragma once

#include <zip.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "common/text.h"
#include "trevanta/archive/archive.h"
#include "trevanta/archive/entry_names.h"
#include "trevanta/archive/held_archive.h"
#include "trevanta/archive/host.h"
#include "trevanta/archive/written_files.h"

namespace trevanta {

// The project being written by a thread of its own (expansion.cc).
class ProjectWriter;

// What a complete expansion holds until the packing: the archive, open, and
// for every member whose data can be copied as they are, the file that the
// member became.
struct ExpandedArchive::Held {
  struct Member {
    zip_uint64_t index = 0;
    bool stored = false;              // its data are stored, not deflated
    archive_host::FileIdentity made;  // the file as the expansion left it
  };

  /// The member of which the file at `place` was made, when the file is
  /// still as it was then (`now`); otherwise none.
  const Member* unchangedMember(const std::string& place,
                                const archive_host::FileIdentity& now) const {
    const auto found = members.find(place);
    if (found == members.end() || !now.sameContentAs(found->second.made)) return nullptr;
    return &found->second;
  }

  /// The pieces deflated of the file at `place` while it was written, when
  /// the file is still as it was closed (`now`); otherwise none.
  const WrittenFile* writtenFile(const std::string& place,
                                 const archive_host::FileIdentity& now) const {
    if (!early) return nullptr;
    const auto found = early->files.find(place);
    if (found == early->files.end() || !found->second->describes(now)) return nullptr;
    return found->second.get();
  }

  /// The file `from` was renamed to `to`; it was `before` just before the
  /// rename (none when that could not be asked) and is `after` now.
  void moved(const std::filesystem::path& from, const std::filesystem::path& to,
             const archive_host::FileIdentity* before, const archive_host::FileIdentity& after) {
    const std::string place = placeIn(to);
    movePlace(members, placeIn(from), place);
    if (const auto found = members.find(place);
        found != members.end() && !followRename(found->second.made, before, after)) {
      members.erase(found);
    }
    if (!early) return;
    movePlace(early->files, placeIn(from), place);
    if (const auto found = early->files.find(place); found != early->files.end()) {
      found->second->renamed(before, after);
    }
  }

  template <typename Map>
  static void movePlace(Map& map, const std::string& from, const std::string& to) {
    auto entry = map.extract(from);
    map.erase(to);
    if (entry && !to.empty()) {
      entry.key() = to;
      map.insert(std::move(entry));
    }
  }

  /// The place of `path` in the working folder; empty outside it.
  std::string placeIn(const std::filesystem::path& path) const {
    const std::filesystem::path relative = path.lexically_relative(folder);
    if (relative.empty() || *relative.begin() == "..") return std::string();
    return placeOf(common::genericUtf8Of(relative));
  }

  std::filesystem::path folder;  // the working folder, as the expansion was given it
  HeldArchive archive;
  std::unordered_map<std::string, Member> members;  // by the place of the file
  std::unique_ptr<EarlyDeflation> early;            // gone before the archive and the files
  std::unique_ptr<ProjectWriter> project;           // stopped first: it uses all of the above
};

}  // namespace trevanta
