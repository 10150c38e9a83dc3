// The temporary folders beside a new archive where the packing makes it (and
// keeps its spill), and their removal when a packing broken off left them
// (removeStaleWorkspaces, offered by archive.h, is defined in workspaces.cc).
#pragma once

#include <filesystem>
#include <string>

namespace trevanta {

/// The folder beside `archivePath` where its zip is made.
std::filesystem::path besideArchive(const std::filesystem::path& archivePath);

/// A new temporary folder beside `archivePath`; empty with a reason.
std::filesystem::path newWorkspace(const std::filesystem::path& archivePath, std::string& error);

}  // namespace trevanta
