// Mnemonic and index files on disk, through the platform's FileSystem.
//
// A missing mnemonic file reads as an empty one (all counts 0).  Files that
// are written whole (a new or resized mnemonic file, an import, an index)
// are written beside the target under a unique name and renamed into place
// when complete, so a failure leaves the old file as it was.
//
// The lookups other programs use:
//   FindMnemonic(fs, indexName, "PUMP1")      -> the reference of a mnemonic
//                                               (binary search in the index)
//   ReadReference(fs, mnemonicName, ref)      -> its mnemonic and comment
//   WriteReference / ReadNetworkComment / WriteNetworkComment
//   LoadIndex once and Index::FindReference for many lookups; FindRecord and
//   ReferenceOfRecord(index.Counts(), record) tell a name that is not in the
//   index from one whose record lies beyond the sections.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "mnemonic/mnemonic_file.h"
#include "mnemonic/mnemonic_index.h"

namespace plat {
class FileSystem;
}

namespace mnemonic {

// Called with the number of the record written (from 1).
using WriteProgress = std::function<void(long record)>;

Image LoadMnemonicFile(plat::FileSystem &fs, std::string_view name);
// A mnemonic file of at least 5 records (the header and four entries); the
// ladder editor's mnemonic functions pass over a smaller or missing one.
bool IsUsable(plat::FileSystem &fs, std::string_view name);
// The counts of a file's header (all 0 for a missing or empty file).
Header LoadHeader(plat::FileSystem &fs, std::string_view name);
// Replaces the file with the image, record by record into a work file that
// takes the file's name when complete.
void SaveMnemonicFile(plat::FileSystem &fs, std::string_view name, const Image &image,
                      const WriteProgress &progress = {});

// One reference's record; nullopt when the file is missing or does not hold
// the reference.
std::optional<Record> ReadReference(plat::FileSystem &fs, std::string_view name, Reference ref);
// Writes one reference's record in place; false (and nothing written) when
// the file is missing or does not hold the reference.
bool WriteReference(plat::FileSystem &fs, std::string_view name, Reference ref,
                    const Record &record);

using NetworkComment = std::array<Record, kLinesPerNetwork>;
std::optional<NetworkComment> ReadNetworkComment(plat::FileSystem &fs, std::string_view name,
                                                 int network);
bool WriteNetworkComment(plat::FileSystem &fs, std::string_view name, int network,
                         const NetworkComment &lines);

// A missing index reads as an empty one.
Index LoadIndex(plat::FileSystem &fs, std::string_view name);
void SaveIndex(plat::FileSystem &fs, std::string_view name, const Index &index);
std::optional<Reference> FindMnemonic(plat::FileSystem &fs, std::string_view indexName,
                                      std::string_view mnemonic);

enum class IndexOutcome { Built, NullSource };
// Builds the index of a mnemonic file and replaces the index file with it.
// The old index goes first: a mnemonic file of fewer than 2 records gives
// NullSource and no index file.
IndexOutcome BuildIndexFile(plat::FileSystem &fs, std::string_view mnemonicName,
                            std::string_view indexName, const IndexProgress &progress = {});

} // namespace mnemonic
