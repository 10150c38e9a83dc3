// The I/O list of a conversion: every I/O point of the DIO modules with its
// old topological reference, its new flat reference and the device word
// that carries it, then every Peer Cop word and every rewritten status
// word. The engineer checks each loop against it and re-points HMI and
// SCADA tags by it; the review page shows the same rows for the loop check.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/line_sink.h"
#include "trevanta/merge/project_merge.h"
#include "trevanta/merge/relocation.h"
#include "trevanta/model/plant.h"
#include "trevanta/review/report.h"

namespace trevanta {

/// What the merge's rewrites tell the I/O list, counted as they come: the
/// rewrites to each flat address by kind (a table indexed by the address,
/// not a map of texts), the located variables of the data block by flat
/// address, and each status word's rewrites.
class IoTally {
 public:
  void add(const Relocation& relocation);

  /// The rewrites to flat address `number` of `kind` outside the data
  /// block.
  int64_t rewrites(RewriteKind kind, int64_t number) const;
  /// The names of the data block's variables located on each flat
  /// address, in the order of the project, joined by ";".
  using Names = std::unordered_map<int64_t, std::string>;
  Names variables() const;
  /// Those on flat address `number` of `kind`.
  static std::string variablesOf(const Names& names, RewriteKind kind, int64_t number);

  struct StatusWord {
    int64_t rewrites = 0;
    std::string after;  // the %MW word it became
  };
  static constexpr int32_t kFirstStatusWord = trevanta::kFirstStatusWord;
  static constexpr int32_t kLastStatusWord = trevanta::kLastStatusWord;
  /// The rewrites of status word %SW`n`, kFirstStatusWord <= n <=
  /// kLastStatusWord.
  const StatusWord& statusWord(int32_t n) const {
    return status_[static_cast<size_t>(n - kFirstStatusWord)];
  }

 private:
  // Addresses below this are counted in the tables; the few beyond it, that
  // only a hostile project gives, in a map.
  static constexpr int64_t kTabled = int64_t{1} << 20;
  static constexpr size_t kAddressKinds = 4;  // %I, %IW, %M, %MW
  struct Located {
    size_t kind;
    int64_t number;
    std::string name;
  };
  std::array<std::vector<int32_t>, kAddressKinds> counts_;
  static int64_t key(size_t table, int64_t number);  // the address, its kind in the low bits
  std::unordered_map<int64_t, int64_t> beyond_;      // by key
  std::vector<Located> located_;
  std::array<StatusWord, kLastStatusWord - kFirstStatusWord + 1> status_{};
};

/// The rows of the list, from the plant as converted: the I/O points of the
/// DIO modules of each head in the order of the heads, by drop, rack,
/// slot, direction (inputs first) and channel; then each Peer Cop word of
/// each head; then each status word that the merge rewrote. Device words
/// are the generated variables' addresses, `locatedOffset` above the
/// register-list numbers.
/// `heads` are the page's heads, `headOf` their numbers in the plant.
std::vector<IoRow> gatherIoList(const Plant& plant, const std::vector<HeadReport>& heads,
                                const std::vector<int32_t>& headOf, const IoTally& tally,
                                int32_t locatedOffset);

/// Writes io_list.csv: the header and one record a row.
void writeIoList(const std::vector<IoRow>& rows, common::LineSink& out);

/// The style rules of the checkout section, on screen and in print.
extern const std::vector<const char*> kCheckoutStyleSheet;

/// The "I/O checkout" section of the review page: one table per drop with
/// an empty box per row, the Peer Cop words of each head and the status
/// words, starting on a page of its own in print.
void writeCheckoutSection(const std::vector<IoRow>& rows, common::LineSink& out);

}  // namespace trevanta
