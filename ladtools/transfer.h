// Mnem-Ref and Ref-Mnem: references given from the mnemonic index, and
// mnemonics from the mnemonic file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ladtools/check.h"
#include "mnemonic/mnemonic_file.h"
#include "mnemonic/mnemonic_index.h"

namespace ladtools {

// The record numbers of the four reference sections of the mnemonic file
// (0xxxx, 1xxxx, 3xxxx, 4xxxx) from their counts.
struct MnemonicSections {
    std::array<long, 4> first{}, last{};
    explicit MnemonicSections(const std::array<long, 4> &counts = {});
    // The section (0-3) holding record p; nullopt for any other record.
    std::optional<int> SectionOf(long p) const;
};

// The mnemonic file record of a node's mnemonic: the key upper-cased (a-z
// only), a bisection over the index records with names compared byte by
// byte.  nullopt when not found.
std::optional<uint16_t> LookupMnemonic(const std::vector<mnemonic::IndexRecord> &index,
                                       const ladder::Mnemonic &mnemonic);

// The section counts of an index from its markers "!!!!0" ... "!!!!4",
// found by name; nullopt when one is missing.
std::optional<std::array<long, 4>> IndexCounts(const std::vector<mnemonic::IndexRecord> &index);

class MnemRefHandler : public NodeHandler {
public:
    // An index without its four markers finds nothing.
    MnemRefHandler(const LadderEnvironment &environment, mnemonic::Index index);
    void StartWalk() override { coils_.Clear(); }
    void Element(WalkContext &walk, NodeWindow &window, int blockSize) override;

private:
    Limits limits_;
    std::vector<mnemonic::IndexRecord> index_;
    MnemonicSections sections_;
    CoilUsageMap coils_;
};

class RefMnemHandler : public NodeHandler {
public:
    RefMnemHandler(const LadderEnvironment &environment, mnemonic::Image file);
    void Element(WalkContext &walk, NodeWindow &window, int blockSize) override;

private:
    Limits limits_;
    mnemonic::Image file_;
    MnemonicSections sections_;
};

} // namespace ladtools
