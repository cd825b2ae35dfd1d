/*
 * Reads and writes mnemonic and index files, whole or a few records at a time. The functions for
 * one reference or network share a path: OpenExisting decodes the header, RecordOf finds the
 * record number from its counts, and Holds checks that the file reaches that far before a record
 * is read or written. A whole mnemonic file is saved through a work file, while an index is loaded
 * and saved in one piece. BuildIndexFile links the two kinds by loading an image, indexing it and
 * saving the result.
 */
#include "mnemonic/mnemonic_io.h"

#include "platform/errors.h"
#include "platform/files.h"

namespace mnemonic {

namespace {

// The span points into the record itself, so the record must outlive its use.
std::span<const uint8_t> AsBytes(const Record &r) {
    return {reinterpret_cast<const uint8_t *>(r.bytes.data()), r.bytes.size()};
}

Record ReadRecord(plat::RecordFile &f, long n) {
    const std::vector<uint8_t> raw = f.Read(n);
    return Record::FromBytes({reinterpret_cast<const char *>(raw.data()), raw.size()});
}

// An existing mnemonic file, opened with its header read.
struct OpenFile {
    std::unique_ptr<plat::RecordFile> file;
    Header header;
};

// A file without record 1 is treated like a missing one, as there is no header to locate anything
// with.
std::optional<OpenFile> OpenExisting(plat::FileSystem &fs, std::string_view name) {
    if (!fs.Exists(name)) return std::nullopt;
    OpenFile open{fs.OpenRecords(name, kRecordLength, plat::Create::Never), {}};
    if (open.file->RecordCount() < 1) return std::nullopt;
    open.header = DecodeHeader(ReadRecord(*open.file, 1));
    return open;
}

// Starting at 2 keeps the header record out of reach. The end is checked against the real file
// because a header can promise more: five lines from record 98 need 102 records.
bool Holds(const OpenFile &f, long first, long count) {
    return first >= 2 && first + count - 1 <= f.file->RecordCount();
}

} // namespace

Image LoadMnemonicFile(plat::FileSystem &fs, std::string_view name) {
    if (!fs.Exists(name)) return Image();
    // The temporary file object lives until FromFile returns, and the image keeps its own records.
    return Image::FromFile(*fs.OpenRecords(name, kRecordLength, plat::Create::Never));
}

bool IsUsable(plat::FileSystem &fs, std::string_view name) {
    // Judged by length alone, 5 x 53 = 265 bytes; the header is not read.
    return fs.Length(name).value_or(0) >= 5 * kRecordLength;
}

Header LoadHeader(plat::FileSystem &fs, std::string_view name) {
    const auto f = OpenExisting(fs, name);
    return f ? f->header : Header{};
}

void SaveMnemonicFile(plat::FileSystem &fs, std::string_view name, const Image &image,
                      const WriteProgress &progress) {
    // Created outside the try block: if this throws, there is no work file to remove.
    const std::string work = fs.CreateTemp(name);
    try {
        auto f = fs.OpenRecords(work, kRecordLength, plat::Create::Never);
        for (long n = 1; n <= image.Records(); ++n) {
            f->Write(n, AsBytes(image.At(n)));
            // An exception from the callback ends the save like a write error: the work file is
            // deleted and the target stays as it was.
            if (progress) progress(n);
        }
        // Closed before the rename, so that the work file is not still open when it takes the
        // target's name.
        f->Close();
        fs.ReplaceFile(work, name);
    } catch (...) {
        // Unwinding has already destroyed the file object here, so the work file is no longer held
        // by it when deleted.
        fs.DeleteIfExists(work);
        throw;
    }
}

std::optional<Record> ReadReference(plat::FileSystem &fs, std::string_view name, Reference ref) {
    auto f = OpenExisting(fs, name);
    // Networks are refused because RecordOf would answer with the first comment line of a network,
    // which has no mnemonic field.
    if (!f || ref.section == Section::Networks) return std::nullopt;
    const auto record = RecordOf(f->header, ref);
    if (!record || !Holds(*f, *record, 1)) return std::nullopt;
    return ReadRecord(*f->file, *record);
}

bool WriteReference(plat::FileSystem &fs, std::string_view name, Reference ref,
                    const Record &record) {
    auto f = OpenExisting(fs, name);
    if (!f || ref.section == Section::Networks) return false;
    const auto n = RecordOf(f->header, ref);
    if (!n || !Holds(*f, *n, 1)) return false;
    // Changes this one record in place. The index is not touched, so a changed mnemonic is found
    // under its new name only after BuildIndexFile runs again.
    f->file->Write(*n, AsBytes(record));
    f->file->Close();
    return true;
}

std::optional<NetworkComment> ReadNetworkComment(plat::FileSystem &fs, std::string_view name,
                                                 int network) {
    auto f = OpenExisting(fs, name);
    if (!f) return std::nullopt;
    const auto first = RecordOf(f->header, {Section::Networks, network});
    if (!first || !Holds(*f, *first, kLinesPerNetwork)) return std::nullopt;
    NetworkComment lines;
    for (int k = 0; k < kLinesPerNetwork; ++k)
        lines[static_cast<std::size_t>(k)] = ReadRecord(*f->file, *first + k);
    return lines;
}

bool WriteNetworkComment(plat::FileSystem &fs, std::string_view name, int network,
                         const NetworkComment &lines) {
    auto f = OpenExisting(fs, name);
    if (!f) return false;
    const auto first = RecordOf(f->header, {Section::Networks, network});
    // All five records are checked before the first write, so a network cut short by the end of
    // the file gets none of its lines changed.
    if (!first || !Holds(*f, *first, kLinesPerNetwork)) return false;
    for (int k = 0; k < kLinesPerNetwork; ++k)
        f->file->Write(*first + k, AsBytes(lines[static_cast<std::size_t>(k)]));
    f->file->Close();
    return true;
}

Index LoadIndex(plat::FileSystem &fs, std::string_view name) {
    if (!fs.Exists(name)) return Index();
    const std::vector<uint8_t> bytes = fs.ReadAll(name);
    return Index::FromBytes({reinterpret_cast<const char *>(bytes.data()), bytes.size()});
}

void SaveIndex(plat::FileSystem &fs, std::string_view name, const Index &index) {
    const std::string bytes = index.ToBytes();
    fs.WriteAll(name, {reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()});
}

std::optional<Reference> FindMnemonic(plat::FileSystem &fs, std::string_view indexName,
                                      std::string_view mnemonic) {
    return LoadIndex(fs, indexName).FindReference(mnemonic);
}

IndexOutcome BuildIndexFile(plat::FileSystem &fs, std::string_view mnemonicName,
                            std::string_view indexName, const IndexProgress &progress) {
    const Image file = LoadMnemonicFile(fs, mnemonicName);
    // With a header alone, or nothing, the old index is removed so that lookups do not follow
    // outdated names. A file with entries but no mnemonics still gives Built, with just the four
    // markers.
    if (file.Records() < 2) {
        fs.DeleteIfExists(indexName);
        return IndexOutcome::NullSource;
    }
    SaveIndex(fs, indexName, Index::Build(file, progress));
    return IndexOutcome::Built;
}

} // namespace mnemonic
