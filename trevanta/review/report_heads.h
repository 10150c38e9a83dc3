// The review report's facts of each head and of each of its DIO drops that
// the engineer checks in the plant: what a drop's rack is told and where its
// adapter's status words went, what the head's Peer Cop inputs do when the
// communication is lost, which bits of the health block belong to which
// node; and the links from the top of the page to every head and drop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/line_sink.h"

namespace trevanta {

struct HeadReport;

/// One DIO drop of a head.
struct DropReport {
  int64_t drop = 0;          // also its Modbus Plus node
  int64_t holdUpTime = 0;    // the project's, in milliseconds
  int64_t holdUpSent = 0;    // what the rack's configuration block sends, in 100 ms
  std::string adapter;       // the drop adapter's inputs: "%IW\2.5\1.1"; empty without one
  std::string adapterNow;    // the flat range its references now take; empty: left as written
  int64_t statusFirst = 0;   // the declared word of the rack's checksum; its status follows
  std::string controlBlock;  // the rack's control block, which reads both
};

/// The bits of a head's health block that tell whether one Modbus Plus
/// node's data are fresh, as declared ("%MW1004.2"); empty where the node
/// exchanges no data of that kind.
struct HealthNode {
  int64_t node = 0;
  std::string belongsTo;  // "DIO drop 5", "Peer Cop specific input", ...
  std::string globalInput;
  std::string specificOutput;
  std::string specificInput;
};

/// The id of head `h` (from 0, in the page's order) and of its drop.
std::string headAnchor(size_t h);
std::string dropAnchor(size_t h, int64_t drop);

/// The links to every head and drop, for the top of the page.
void writeHeadLinks(const std::vector<HeadReport>& heads, common::LineSink& out);

/// The head's DIO drops, its Peer Cop inputs on loss of communication
/// (when it has a block of them) and its health block's bits, for the
/// head's part of the page.
void writeHeadFacts(const HeadReport& head, size_t h, common::LineSink& out);

}  // namespace trevanta
