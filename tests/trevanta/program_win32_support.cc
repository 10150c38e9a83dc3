// The Windows side of the test support: zip archives of stored (not
// compressed) entries, which is all the tests need, and the converter run in
// the test process with the in-process archive steps (the program's own
// would start PowerShell).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <stdexcept>

#include "archive_double.h"
#include "common/console.h"
#include "program_support.h"
#include "trevanta/run.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndRecord = 0x06054b50;
constexpr uint16_t kUtf8Names = 0x0800;
constexpr uint16_t kFirstDay = 0x21;  // 1980-01-01

uint32_t crc32(const std::string& data) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char byte : data) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void put16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

uint32_t get16(const std::string& in, size_t at) {
  if (at + 2 > in.size()) throw std::runtime_error("Not a zip archive");
  return static_cast<unsigned char>(in[at]) | static_cast<unsigned char>(in[at + 1]) << 8;
}

uint32_t get32(const std::string& in, size_t at) { return get16(in, at) | get16(in, at + 2) << 16; }

}  // namespace

void writeZip(const fs::path& path, const ZipEntries& entries) {
  std::string out;
  std::string central;
  for (const auto& [name, content] : entries) {
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = crc32(content);
    const auto size = static_cast<uint32_t>(content.size());
    // The fields from the version needed to the extra length, shared by the
    // local and the central header.
    std::string fields;
    put16(fields, 20);
    put16(fields, kUtf8Names);
    put16(fields, 0);  // stored
    put16(fields, 0);
    put16(fields, kFirstDay);
    put32(fields, crc);
    put32(fields, size);
    put32(fields, size);
    put16(fields, static_cast<uint32_t>(name.size()));
    put16(fields, 0);
    put32(out, kLocalHeader);
    out += fields + name + content;
    put32(central, kCentralHeader);
    put16(central, 20);
    central += fields;
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    put32(central, !name.empty() && name.back() == '/' ? 0x10 : 0);
    put32(central, offset);
    central += name;
  }
  const uint32_t centralStart = static_cast<uint32_t>(out.size());
  out += central;
  put32(out, kEndRecord);
  put32(out, 0);
  put16(out, static_cast<uint32_t>(entries.size()));
  put16(out, static_cast<uint32_t>(entries.size()));
  put32(out, static_cast<uint32_t>(central.size()));
  put32(out, centralStart);
  put16(out, 0);
  writeFile(path, out);
}

ZipEntries readZip(const fs::path& path) {
  const std::string in = readFile(path);
  size_t end = in.size() < 22 ? std::string::npos : in.size() - 22;
  while (end != std::string::npos && get32(in, end) != kEndRecord) {
    end = end == 0 ? std::string::npos : end - 1;
  }
  if (end == std::string::npos) throw std::runtime_error("Not a zip archive");
  const uint32_t count = get16(in, end + 10);
  size_t at = get32(in, end + 16);
  ZipEntries entries;
  for (uint32_t i = 0; i < count; ++i) {
    if (get32(in, at) != kCentralHeader) throw std::runtime_error("Not a zip archive");
    if (get16(in, at + 10) != 0) throw std::runtime_error("a compressed entry");
    const uint32_t size = get32(in, at + 20);
    const uint32_t nameLength = get16(in, at + 28);
    const uint32_t skip = nameLength + get16(in, at + 30) + get16(in, at + 32);
    const size_t local = get32(in, at + 42);
    std::string name = in.substr(at + 46, nameLength);
    const size_t data = local + 30 + get16(in, local + 26) + get16(in, local + 28);
    if (data + size > in.size()) throw std::runtime_error("Not a zip archive");
    entries.emplace_back(std::move(name), in.substr(data, size));
    at += 46 + skip;
  }
  return entries;
}

ProgramResult runConverter(const std::vector<std::string>& args, const fs::path& cwd,
                           const std::string& input) {
  const fs::path previous = fs::current_path();
  fs::current_path(cwd);
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in(input);
  common::Console console(out, in, err);
  InProcessArchive archive;
  ProgramResult result;
  result.status = trevanta::runConversion(console, args, archive);
  result.out = out.str();
  fs::current_path(previous);
  return result;
}

void expectWellFormedXml(const fs::path& file) {
  // No xmllint here: the POSIX build checks the same converted project.
  ::testing::Test::RecordProperty("xmllint", "not run on Windows: " + file.filename().string());
}

}  // namespace testing_support
