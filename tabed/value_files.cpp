/*
 * Reads and writes single values by kind and number, whichever file and record hold them. A
 * reference is checked against the space, then turned into a record number, and reached through a
 * file that is opened on first use and kept open for later calls. A discrete takes one bit in each
 * of two records, a register one whole record. The table sizes place the sections, so they must be
 * those of the state file itself, as ReadSizes returns them.
 */
#include "tabed/value_files.h"

#include "state/extended_file.h"
#include "tabed/state_table.h"

namespace tabed {

using state::StateSection;

int ValueSpace::Last(int kind) const {
    switch (kind) {
    case 0:
        return 16 * sizes.DiscreteWords0();
    case 1:
        return 16 * sizes.DiscreteWords1();
    case 3:
        return sizes.q3;
    case 4:
        return sizes.q4;
    case 6:
        return state::ExtendedRegisterLimit(extensionFile);
    default:
        // Below First for either case, so Holds refuses every number of a kind such as 2 or 5.
        return -1;
    }
}

// The space is copied, so later changes to the caller's sizes do not reach this object; fs must
// outlive it.
ValueFiles::ValueFiles(plat::FileSystem &fs, std::string stateName, std::string extensionName,
                       const ValueSpace &space)
    : fs_(fs), stateName_(std::move(stateName)), extensionName_(std::move(extensionName)),
      space_(space) {}

std::optional<state::ReferenceQuantities> ValueFiles::ReadSizes(plat::FileSystem &fs,
                                                                const std::string &stateName) {
    const auto length = fs.Length(stateName);
    if (!length || *length < kMinimumStateBytes) return std::nullopt;
    state::StateRecords f(fs, stateName, plat::Create::Never);
    return state::ReferenceQuantities{f.Read(1), f.Read(2), f.Read(3), f.Read(4)};
}

state::StateRecords &ValueFiles::State() {
    if (!state_)
        state_ = std::make_unique<state::StateRecords>(fs_, stateName_, plat::Create::Never);
    return *state_;
}

// Reading does not create the file: while it is missing the result is null, and a later write can
// still create it for the reads that follow.
state::ExtendedRecords *ValueFiles::Extension(bool forWrite) {
    if (!extension_ && (forWrite || fs_.Exists(extensionName_)))
        extension_ =
            std::make_unique<state::ExtendedRecords>(fs_, extensionName_, plat::Create::IfMissing);
    return extension_.get();
}

namespace {

struct DiscreteSections {
    StateSection state, disable;
};

// Any kind but 0 gives the input sections, so callers test IsDiscrete first.
DiscreteSections SectionsOf(int kind) {
    return kind == 0 ? DiscreteSections{StateSection::Coils, StateSection::CoilDisables}
                     : DiscreteSections{StateSection::Inputs, StateSection::InputDisables};
}

StateSection RegisterSection(int kind) {
    return kind == 3 ? StateSection::InputRegisters : StateSection::HoldingRegisters;
}

} // namespace

uint16_t ValueFiles::Read(int kind, int n) {
    if (!space_.Holds(kind, n)) return 0;
    const auto &q = space_.sizes;
    if (kind == 6) {
        auto *ext = Extension(false);
        return ext ? ext->Read(state::ExtendedRegisterAddress(space_.extensionFile, n)) : 0;
    }
    if (IsDiscrete(kind)) {
        const auto s = SectionsOf(kind);
        const int word = state::DiscreteWord(n);
        const uint16_t mask = state::DiscreteMask(n);
        const bool on = State().Read(state::SectionRecord(q, s.state, word)) & mask;
        const bool off = State().Read(state::SectionRecord(q, s.disable, word)) & mask;
        return static_cast<uint16_t>((on ? kStateBit : 0) | (off ? kDisableBit : 0));
    }
    // Registers are numbered from 1 and their section offsets from 0, so 40001 is offset 0.
    return State().Read(state::SectionRecord(q, RegisterSection(kind), n - 1));
}

void ValueFiles::Write(int kind, int n, uint16_t value) {
    if (!space_.Holds(kind, n)) return;
    const auto &q = space_.sizes;
    if (kind == 6) {
        Extension(true)->Write(state::ExtendedRegisterAddress(space_.extensionFile, n), value);
        return;
    }
    if (!IsDiscrete(kind)) {
        State().Write(state::SectionRecord(q, RegisterSection(kind), n - 1), value);
        return;
    }
    const auto s = SectionsOf(kind);
    const int word = state::DiscreteWord(n);
    const uint16_t mask = state::DiscreteMask(n);
    auto setBit = [&](StateSection section, bool set) {
        // The word's other bits belong to other discretes, so it is read first and only the masked
        // bit changes.
        const long record = state::SectionRecord(q, section, word);
        const uint16_t old = State().Read(record);
        State().Write(record, set ? (old | mask) : (old & ~mask));
    };
    setBit(s.state, value & kStateBit);
    setBit(s.disable, value & kDisableBit);
}

long ValueFiles::BytesWritten() const {
    // A file not opened by this object adds 0.
    return (state_ ? state_->bytesWritten : 0) + (extension_ ? extension_->bytesWritten : 0);
}

} // namespace tabed
