/*
 * Queries the target over run.socket, first for its identity and then row by row through the read
 * table, and turns the replies into console lines, stored values and export tables. Requests go
 * through exchange, which pairs each with its reply; readItem then hands the registers one at a
 * time to decodeRegister, which picks the rule by the row's kind. RowDecoding carries state
 * between the registers of one row, run.values between rows. Row order therefore matters: the node
 * row opens the export files, and Legacy Offset must be decoded before the rows that add it.
 */
#include "quennit/query.h"

#include <algorithm>
#include <string_view>

#include "common/number.h"
#include "common/text.h"
#include "quennit/export.h"
#include "quennit/modbus.h"

namespace quennit {
namespace {

constexpr const char* kVendorName = "Schneider-Electric";
constexpr const char* kProductCode = "TCSEGDB23F24Fx";
// Five zero bytes exactly as showByte formats them; readItem compares the finished text with this,
// so the two must change together.
constexpr const char* kUnusedRoute = "  0.  0.  0.  0.  0";
// Byte positions count from 1, as replyByte takes them: the object count is byte 14, and the first
// object starts at byte 15 with its id, followed by its length and text.
constexpr int32_t kObjectCountByte = 14;
constexpr int32_t kFirstObjectByte = 15;

// Sends `request` and receives its reply. A receive error ends the run, and
// so does a reply that cannot be the answer to the request: no reply since
// the connection ended, a frame cut short or another transaction's reply.
// Its values would be taken for the proxy's. Returns false when the send
// failed.
bool exchange(ProxyRun& run, const std::string& request, std::string& reply) {
  // A failed send is left to the caller to judge: readItem ends the run, checkIdentity just
  // returns. The other failures below do not return, so true means that reply holds a matching
  // frame.
  if (sendString(run.socket, request) < 0) return false;
  if (receiveFrame(run.socket, reply) < 0) failRun(run, "client: error NetReceiveString !");
  const std::string fault = frameFault(request, reply);
  if (!fault.empty()) failRun(run, "ERROR: " + fault);
  return true;
}

// What the rules of one row carry from register to register.
struct RowDecoding {
  RegisterItem& item;
  std::string display;
  int32_t bytesLeft = 0;
  std::vector<int32_t> bytes;  // the bytes shown, in order
  int32_t reference = 0;       // Peer: the first register of the pair
};

// The count drops before the dot is added, so the last byte gets none: with bytesLeft 4, the bytes
// 192, 168, 10, 55 give "192.168. 10. 55".
void showByte(RowDecoding& row, int32_t byte) {
  row.display += common::spacePadded(byte, 3);
  row.bytes.push_back(byte);
  --row.bytesLeft;
  if (row.bytesLeft > 0) row.display += ".";
}

// The bytes shown so far go to the value the row stands for.
void storeBytes(ProxyRun& run, const RowDecoding& row) {
  common::Octets* target = nullptr;
  const std::string& name = row.item.name;
  if (name == "IP Address") target = &run.values.ipAddress;
  if (name == "Subnet Mask") target = &run.values.subnetMask;
  if (name == "Default Gate") target = &run.values.defaultGate;
  if (name == "Target IP Address") target = &run.values.targetIp;
  if (target != nullptr) {
    for (size_t i = 0; i < row.bytes.size() && i < target->size(); ++i) (*target)[i] = row.bytes[i];
  } else if (startsWith(name, kRoutingPrefix)) {
    auto& path = run.values.routingPath[routeNumber(name)];
    for (size_t i = 0; i < row.bytes.size() && i < path.size(); ++i) path[i] = row.bytes[i];
  }
}

void decodeByte(ProxyRun& run, RowDecoding& row, int32_t k, int32_t hi, int32_t lo) {
  // Start bytes 0 and 1 say which half of the first register the data begins in; 2 and 3 are no
  // positions but select the framing and node rules.
  switch (row.item.startByte) {
    case 0:
    case 1:
      if (k == 0) row.bytesLeft = row.item.byteCount;
      // A five-byte route with start byte 1 skips the high byte of register 0 and takes 1 + 2 + 2
      // bytes. With start byte 0 it takes 2 + 2 + 1, and bytesLeft reaching 0 leaves out the last
      // low byte, which belongs to the next route.
      if (row.bytesLeft > 0 && !(k == 0 && row.item.startByte == 1)) showByte(row, hi);
      if (row.bytesLeft > 0) showByte(row, lo);
      storeBytes(run, row);
      break;
    case 2:
      row.display = lo == 1 ? "802.3" : "Ethernet II";
      break;
    case 3:
      run.values.node = hi;
      run.values.nodeText = std::to_string(hi);
      row.display = run.values.nodeText;
      break;
    default:
      break;
  }
}

void decodeOffset(ProxyRun& run, RowDecoding& row, int32_t value) {
  ProxyValues& v = run.values;
  const std::string& name = row.item.name;
  // Kept because later offset rows and the peer references are relative to it: with a legacy
  // offset of 1000, a "1x Offset" register of 200 is shown and stored as 1200.
  if (name == "Legacy Offset") {
    v.legacyOffset = value;
    row.display = std::to_string(value);
    return;
  }
  row.display = std::to_string(value + v.legacyOffset);
  if (name == "1x Offset") v.offset1x = value + v.legacyOffset;
  if (name == "3x Offset") v.offset3x = value;
  if (name == "Peer Cop Health Start") v.healthStart = value + v.legacyOffset;
}

// Two rows read the same register, and the start byte tells them apart. Row 0 takes the low byte
// in steps of 20, so 5 gives 100; row 1 shows the high byte but keeps the whole register for the
// export.
void decodeHealth(ProxyRun& run, RowDecoding& row, int32_t value, int32_t hi, int32_t lo) {
  if (row.item.startByte == 0) {
    run.values.healthTimeout = lo * 20;
    row.display = std::to_string(lo * 20);
  } else {
    run.values.maintainRegister = value;
    row.display = std::to_string(hi);
  }
}

// The entry completed by the second register of a pair.
common::PeerEntry peerEntry(const RowDecoding& row, int32_t hi, int32_t lo) {
  common::PeerEntry entry;
  // The low byte holds the reference type in bit 6 and the length in the six bits below; the high
  // byte holds BCD in bit 7 and the index in its low six bits. For example, 0x8144 is a %MW entry
  // in BCD with index 1 and length 4.
  entry.bitReference = (lo & 0x40) == 0;
  entry.bcd = (hi & 0x80) != 0;
  entry.firstRegister = row.reference;
  entry.length = lo & 0x3F;
  entry.index = hi & 0x3F;
  return entry;
}

std::string peerText(const common::PeerEntry& entry, bool withIndex) {
  std::string text = entry.bitReference ? "%M  " : "%MW ";
  text += common::spacePadded(entry.firstRegister, 6);
  if (withIndex) text += ", Index = " + common::spacePadded(entry.index, 2);
  text += ", length = " + common::spacePadded(entry.length, 2) + ", " + (entry.bcd ? "BCD" : "BIN");
  return text;
}

void decodePeer(ProxyRun& run, RowDecoding& row, int32_t k, int32_t value, int32_t hi, int32_t lo) {
  run.fullListing = true;
  // Registers come in pairs. The even one only supplies the reference, which waits in the row
  // until the odd one completes the entry.
  if (k % 2 == 0) {
    row.reference = run.values.legacyOffset + value;
    return;
  }
  const std::string& name = row.item.name;
  const common::PeerEntry entry = peerEntry(row, hi, lo);
  // The three "Node[" prefixes are padded to 26 characters so that the node number sits at the
  // same place in each. "Global Data Output" is shorter and gets the empty string; its branch does
  // not use the node.
  const int32_t node = common::readNumber(name.size() > 26 ? name.substr(26, 2) : "");
  if (row.item.startByte == 1) {
    // The 16 registers of a global input row hold eight pairs: k = 1 completes subfield 1 and k =
    // 15 subfield 8.
    const int32_t subfield = k / 2 + 1;
    showLine(run, name + " Subfield " + common::spacePadded(subfield, 2) + " = " +
                      peerText(entry, true));
    writeGlobalInput(run, node, subfield, entry);
    return;
  }
  showLine(run, name + " = " + peerText(entry, false));
  if (name == kGlobalOutputRow) {
    // The rows that fill run.values all come before this one in the read table, so the values are
    // complete here.
    writeProxyTables(run);
    writeGlobalOutput(run, entry);
  } else if (startsWith(name, kSpecificOutputPrefix)) {
    writeSpecificOutput(run, node, entry);
  } else if (startsWith(name, kSpecificInputPrefix)) {
    writeSpecificInput(run, node, entry);
  }
}

void decodeRegister(ProxyRun& run, RowDecoding& row, int32_t k, int32_t value) {
  const int32_t hi = value >> 8;
  const int32_t lo = value & 0xFF;
  const std::string& kind = row.item.kind;
  if (kind == "Byte") {
    decodeByte(run, row, k, hi, lo);
  } else if (kind == "Offset") {
    decodeOffset(run, row, value);
  } else if (kind == "Health") {
    decodeHealth(run, row, value, hi, lo);
  } else if (kind == "Peer") {
    decodePeer(run, row, k, value, hi, lo);
  } else if (kind == "Word") {
    row.display = std::to_string(value);
  }
  // Tables due at the second register of a row.
  if (k == 1 && row.item.name == "Default Gate") writeAddressTables(run);
  // At k = 0 only the first two bytes of the address are in run.values.targetIp; decodeByte has
  // added the other two by now.
  if (k == 1 && row.item.name == "Target IP Address") writeTcpRoutingTable(run);
}

void readItem(ProxyRun& run, RegisterItem& item) {
  std::string reply;
  // The transaction number is raised before each request, so exchange can tell a late reply to an
  // earlier request from the one it waits for.
  const std::string request =
      readRequest(++run.transaction, run.targetSlave, item.address, item.count);
  if (!exchange(run, request, reply)) failRun(run, "client: error NetSendString !");
  if (run.verbose) run.console.line(receivedLine(reply));
  if (isExceptionReply(reply)) {
    run.console.line(exceptionLine(reply));
    // Other rows are skipped on an exception reply and the run goes on. The node row cannot be,
    // because its text goes into the names of the export files.
    if (item.name == kNodeRow)
      failRun(run, "ERROR: Unable to read the Modbus Plus node of the proxy.");
    return;
  }
  // Registers missing from the reply, or more of them than were asked for,
  // must not be written as the proxy's values.
  const std::string fault = registerFault(reply, item.count);
  if (!fault.empty())
    failRun(run, "ERROR: The proxy's reply for '" + item.name + "' " + fault + ".");

  RowDecoding row{item, "", 0, {}, 0};
  dumpLine(run, "");
  dumpLine(run, "# " + item.name);
  item.values.assign(static_cast<size_t>(item.count), 0);
  for (int32_t k = 0; k < item.count; ++k) {
    const int32_t value = replyRegister(reply, k);
    const int32_t address = item.address + k;
    item.values[static_cast<size_t>(k)] = value;
    dumpLine(run, item.format == "hex" ? common::hexEntryLine(address, value)
                                       : common::entryLine(address, value));
    if (run.verbose) {
      run.console.line("  r[" + std::to_string(address) +
                       "] = " + common::hexWord(value).substr(1));
    }
    decodeRegister(run, row, k, value);
  }

  // Peer rows leave display empty because decodePeer prints its own lines. A route of five zeros
  // is neither shown nor exported unless the full listing is on.
  const bool listed = !row.display.empty() && (row.display != kUnusedRoute || run.fullListing);
  if (listed) showLine(run, item.name + " = " + row.display);
  // The node is known only now. Lines shown or dumped before this point are held in ExportFiles
  // until the files exist.
  if (item.name == kNodeRow) openExportFiles(run);
  if (listed && startsWith(item.name, kRoutingPrefix))
    writeRoutingEntry(run, routeNumber(item.name));
}

}  // namespace

// The prefix is 14 characters long and numbers are padded to three, so "Routing Entry[ 12]" passes
// " 12" to readNumber.
int32_t routeNumber(const std::string& name) {
  const size_t digits = std::string_view(kRoutingPrefix).size();
  return common::readNumber(name.size() > digits ? name.substr(digits, 3) : "");
}

int32_t parseIdentityObjects(const std::string& reply,
                             common::FixedTable<std::string, kMaxObject>& objects) {
  const int32_t announced = replyByte(reply, kObjectCountByte);
  const int32_t size = static_cast<int32_t>(reply.size());
  int32_t position = kFirstObjectByte;
  int32_t stored = 0;
  // Stops at the announced count, at the table's 11 slots, or when the next length byte was not
  // received, whichever comes first.
  while (stored < announced && stored <= kMaxObject && position + 1 <= size) {
    const int32_t length = replyByte(reply, position + 1);
    const int32_t start = position + 2;
    // Caps the text at what arrived: in a 20-byte reply, an object starting at byte 17 with length
    // 18 yields 4 bytes. A cut object is still stored and counted.
    const int32_t available = start > size ? 0 : std::min(length, size - start + 1);
    objects[stored++] =
        available > 0 ? reply.substr(static_cast<size_t>(start - 1), static_cast<size_t>(available))
                      : std::string();
    // Moves on by the stated length, not the received one: an 18-character vendor name starting at
    // byte 17 puts the next object's id at byte 35.
    position = start + length;
  }
  return stored;
}

void checkIdentity(ProxyRun& run) {
  run.console.line(" Checking to make sure that the target is a Proxy...");
  std::string reply;
  if (!exchange(run, identityRequest(++run.transaction, run.targetSlave), reply)) return;
  if (isExceptionReply(reply)) {
    run.console.line(exceptionLine(reply));
    return;
  }
  run.objectCount = parseIdentityObjects(reply, run.objectString);
  for (int32_t i = 0; i < run.objectCount; ++i) {
    run.console.line("   objectString[" + std::to_string(i) + "] = " + run.objectString[i]);
  }
  // Only objects that were received are compared; with none, both tests are false and the run goes
  // on.
  const bool badVendor = run.objectCount > 0 && run.objectString[0] != kVendorName;
  const bool badProduct = run.objectCount > 1 && run.objectString[1] != kProductCode;
  if (badVendor || badProduct) {
    run.console.line("ERROR: Target is not a Schneider-Electric Modbus Plus Proxy.");
    failRun(run, "Press any key to exit.");
  }
}

void readItems(ProxyRun& run) {
  for (int32_t row = 0; row < run.itemCount; ++row) readItem(run, run.item[row]);
}

}  // namespace quennit
