/*
 * Moves ladder nodes, word files and the environment between memory and the disk files that the
 * settings name. Paths are looked up on each call, so a changed project setting takes effect at
 * the next transfer. Reads return nullopt when the file is absent, and the environment read also
 * does so when the file's head is damaged. Sixteen-bit values are unsigned here but signed in the
 * ladder records and the environment, so both directions cast.
 */
#include "pcxfer/project_files.h"

#include "ladder/environment.h"
#include "ladder/node.h"
#include "ladder/program.h"

namespace pcxfer {

std::string DiskProjectFiles::NameOf(WordFile which) const {
    switch (which) {
    case WordFile::State:
        return settings_.StateTableFile();
    case WordFile::Ascii:
        return settings_.MessageFile();
    case WordFile::Extended:
        return settings_.ExtensionFile();
    case WordFile::Config:
        return settings_.ConfigFile();
    }
    return {};
}

std::optional<std::vector<FileNode>> DiskProjectFiles::ReadLadder() {
    const std::string &name = settings_.ProjectBase();
    if (!files_.Exists(name)) return std::nullopt;
    ladder::MemoryRecords records(files_.ReadAll(name));
    std::vector<FileNode> nodes;
    nodes.reserve(records.Count());
    // Records are numbered from 1, so the last one is Count() itself.
    for (int r = 1; r <= records.Count(); ++r) {
        const ladder::Node n = records.Read(r);
        // The cast keeps the bit pattern: a stored -1 becomes 65535, and WriteLadder turns it back
        // into -1. The mnemonic is dropped.
        nodes.push_back({n.code, static_cast<uint16_t>(n.value)});
    }
    return nodes;
}

// Records as the transfer writes them: no mnemonic, five spaces.
void DiskProjectFiles::WriteLadder(const std::vector<FileNode> &nodes) {
    std::vector<ladder::Node> records;
    records.reserve(nodes.size());
    for (const FileNode &n : nodes)
        records.push_back({n.code, static_cast<int16_t>(n.value), ladder::kBlankMnemonic});
    const ladder::MemoryRecords image{std::span<const ladder::Node>(records)};
    files_.WriteAll(settings_.ProjectBase(), image.Bytes());
}

std::optional<Bytes> DiskProjectFiles::ReadFile(WordFile which) {
    const std::string name = NameOf(which);
    // An absent file gives nullopt, which callers can tell apart from a file that exists but holds
    // no bytes.
    if (!files_.Exists(name)) return std::nullopt;
    return files_.ReadAll(name);
}

void DiskProjectFiles::WriteFile(WordFile which, const Bytes &bytes) {
    files_.WriteAll(NameOf(which), bytes);
}

void DiskProjectFiles::DeleteFile(WordFile which) {
    files_.DeleteIfExists(NameOf(which));
}

namespace {

// Lines 1-6 and every definition the file announces must read; a definition
// the environment cannot hold is skipped like any reader skips it.
bool HeadReadable(const ladder::EnvironmentRead &read) {
    for (const std::string &p : read.problems) {
        if (p.rfind("file ends", 0) == 0) return false;
        for (int line = 1; line <= 6; ++line)
            if (p.rfind("line " + std::to_string(line) + ":", 0) == 0) return false;
    }
    return true;
}

} // namespace

std::optional<EnvironmentData> DiskProjectFiles::ReadEnvironment() {
    const auto read = ladder::ReadEnvironment(files_, settings_.EnvironmentFile());
    if (!read || !HeadReadable(*read)) return std::nullopt;
    const ladder::EnvironmentFile &e = read->environment;
    EnvironmentData env;
    env.modelClass = e.modelClass;
    env.quantities = {static_cast<uint16_t>(e.ranges.coils), static_cast<uint16_t>(e.ranges.inputs),
                      static_cast<uint16_t>(e.ranges.inputRegisters),
                      static_cast<uint16_t>(e.ranges.holdingRegisters)};
    // Definitions without values are left out, so a descriptor's position in the list is not its
    // index in the file's table.
    for (const ladder::FunctionDefinition &f : e.functions)
        if (!f.values.empty()) env.functions.push_back({f.values, f.name});
    return env;
}

// The quantities as signed words; the name line carries one space after the
// four characters.
void DiskProjectFiles::WriteEnvironment(const EnvironmentData &env) {
    ladder::EnvironmentFile e;
    e.modelClass = env.modelClass;
    e.ranges = {static_cast<int16_t>(env.quantities.q0), static_cast<int16_t>(env.quantities.q1),
                static_cast<int16_t>(env.quantities.q3), static_cast<int16_t>(env.quantities.q4)};
    for (const FunctionDescriptor &f : env.functions) {
        // The first number n fixes the minimum length, 2n + 5: with n = 3 a descriptor needs 11
        // numbers, and numbers[7] selects its slot. An empty descriptor counts as n = 0, falls
        // short of 5 and is skipped before any element is read. When two descriptors select the
        // same slot, the later one replaces the earlier.
        const int n = f.numbers.empty() ? 0 : f.numbers[0];
        if (static_cast<int>(f.numbers.size()) < 2 * n + 5) continue;
        e.functions[ladder::FunctionIndex(f.numbers[2 * n + 1])] = {f.numbers, f.name + " "};
    }
    ladder::WriteEnvironment(files_, settings_.EnvironmentFile(), e);
}

} // namespace pcxfer
