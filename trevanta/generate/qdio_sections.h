// The generated program sections and the lookups that relate QDIO racks to
// their heads.
//
// Per head, up to four Structured Text sections move its Peer Cop data
// between the head's located arrays and the references the project's logic
// uses, and one FBD section holds the head's watchdog and the control block
// of each of its QDIO racks. Per rack, one Structured Text section copies its
// input data from the head's mailbox into the modules' %I and %IW references
// and one copies its %M and %MW data into the mailbox.
//
// Every section takes the next number of its section header list (inputs,
// outputs or configuration) and stores its header line there, unless it has
// nothing to write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/line_sink.h"
#include "trevanta/generate/section_headers.h"
#include "trevanta/model/qdio_types.h"

namespace trevanta {

// Every Structured Text section names `originalSource`, the archive as the
// operator typed it, in its comments, in the form of outsideText().

/// The module identifier of a rack's own drop adapter: its input words are
/// the rack's checksum and status, read by the rack's control block, not by
/// the input section.
constexpr int32_t kDropAdapterModule = 265;

/// Whether the generated sections copy a Peer Cop entry of this reference
/// kind: "%I" and "%M" bits, "%IW" and "%MW" words (leading blanks do not
/// count, case does).
bool isCopiedReference(const std::string& reference);

/// Section "<head>_SI_Assign": each node's specific input words from the
/// head's array into the node's references while the device reports the
/// node fresh, else zero unless the head maintains its inputs. Nothing when
/// the head has no specific input words.
void writeSpecificInputSection(SectionHeaders& headers, std::string_view originalSource,
                               common::LineSink& out, const NomHead& head);

/// Section "<head>_SO_Assign": each node's specific output references into
/// the head's array. Nothing when the head has no specific output words.
void writeSpecificOutputSection(SectionHeaders& headers, std::string_view originalSource,
                                common::LineSink& out, const NomHead& head);

/// Section "<head>_GI_Assign": as the specific inputs, for every sub-field
/// of global data received from a node.
void writeGlobalInputSection(SectionHeaders& headers, std::string_view originalSource,
                             common::LineSink& out, const NomHead& head);

/// Section "<head>_GO_Assign": the head's global output references into its
/// array.
void writeGlobalOutputSection(SectionHeaders& headers, std::string_view originalSource,
                              common::LineSink& out, const NomHead& head);

/// Opens the head's FBD section "<head>_Config" with its watchdog block.
void openHeadConfigSection(SectionHeaders& headers, common::LineSink& out, const NomHead& head);

/// The rack's QDIO_Control block inside the open FBD section of its head.
void writeRackControlBlock(common::LineSink& out, const NodeConfig& rack);

/// The text box and the closing lines of the open FBD section.
void closeHeadConfigSection(std::string_view originalSource, common::LineSink& out);

/// Section "<rack>_Input_Assign" for the rack's input modules (its drop
/// adapter left out), from the mailbox of `servingHead`, the head whose
/// slot the rack's record names. Nothing when the rack has no other input
/// module.
void writeRackInputSection(SectionHeaders& headers, std::string_view originalSource,
                           common::LineSink& out, const NodeConfig& rack,
                           const NomHead& servingHead);

/// Section "<rack>_Output_Assign" for the rack's output modules, into the
/// mailbox of `servingHead`. Nothing when the rack has none.
void writeRackOutputSection(SectionHeaders& headers, std::string_view originalSource,
                            common::LineSink& out, const NodeConfig& rack,
                            const NomHead& servingHead);

}  // namespace trevanta
