// A regular file of the working folder as a zip source that hands libzip the
// file already deflated, piece by piece as the entry's data.
#pragma once

#include <zip.h>

#include <filesystem>

#include "trevanta/archive/host.h"
#include "trevanta/archive/pieces.h"
#include "trevanta/archive/written_files.h"

namespace trevanta {

/// A source of `archive` that hands libzip the regular file `path`, which
/// the listing found as `identity`, deflated piece by piece by `deflaters`
/// while the next pieces are deflated on other threads; the pieces that
/// `written` (if any) deflated while the file was written are taken as they
/// are. Null when there is none.
zip_source_t* deflatedFileSource(zip_t* archive, PieceDeflaters& deflaters,
                                 const std::filesystem::path& path,
                                 const archive_host::FileIdentity& identity,
                                 const WrittenFile* written);

}  // namespace trevanta
