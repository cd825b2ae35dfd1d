// The mnemonic file (.MNE): a 5-character mnemonic and a 48-character comment
// for every reference of the controller, and five comment lines for every
// ladder network.  Fixed records of 53 bytes (CP437), record 1 first:
//
//   bytes 0-4   mnemonic, padded with spaces (5 spaces = none)
//   bytes 5-52  comment, padded with spaces
//
// Record 1 is the header: its comment field holds the section sizes C0, C1,
// C3, C4 and the network count CN, each right-aligned in 5 characters.  The
// sections follow in this order, one record per reference numbered from 1:
// coils 0xxxx, inputs 1xxxx, registers 3xxxx, registers 4xxxx, then five
// records per network.  A complete file holds 1 + C0 + C1 + C3 + C4 + 5 CN
// records.
//
// This header holds the record layout and the in-memory image of a whole file
// with the edits SYMBOLS makes to it; mnemonic_io.h reads and writes files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class RecordFile;
}

namespace mnemonic {

inline constexpr int kRecordLength = 53;
inline constexpr int kNameLength = 5;
inline constexpr int kCommentLength = 48;
inline constexpr int kLinesPerNetwork = 5;
// A reference is a type digit and four digits, so no section holds more.
inline constexpr int kMaxSectionSize = 9999;

// The sections of the file in file order.  The four reference sections carry
// their type digit; networks have none.
enum class Section { Coils, Inputs, InputRegisters, HoldingRegisters, Networks };
inline constexpr std::array<Section, 4> kReferenceSections = {
    Section::Coils, Section::Inputs, Section::InputRegisters, Section::HoldingRegisters};

// '0', '1', '3', '4' for the reference sections, 'N' for networks.
char TypeDigit(Section s);
std::optional<Section> SectionOfDigit(char digit);

// One 53-byte record.
struct Record {
    std::array<char, kRecordLength> bytes;

    Record() { bytes.fill(' '); }
    static Record FromBytes(std::string_view raw); // padded with spaces or cut to 53

    std::string_view Name() const { return {bytes.data(), kNameLength}; }
    std::string_view Comment() const { return {bytes.data() + kNameLength, kCommentLength}; }
    std::string_view Line() const { return {bytes.data(), kRecordLength}; } // a network line
    void SetName(std::string_view name);                                    // padded or cut to 5
    void SetComment(std::string_view comment);                              // padded or cut to 48
    void SetLine(std::string_view line);                                    // padded or cut to 53

    // A mnemonic of spaces, or of NUL bytes (never written: what a file holds
    // where it was extended without being written), counts as none.
    bool HasName() const;
    bool IsBlank() const; // no mnemonic and a comment of spaces

    bool operator==(const Record &) const = default;
};

// The counts of the header record.
struct Header {
    int coils = 0;            // C0
    int inputs = 0;           // C1
    int inputRegisters = 0;   // C3
    int holdingRegisters = 0; // C4
    int networks = 0;         // CN

    int Size(Section s) const;
    int &Size(Section s);
    // Record number of the first record of a section (for a section of size 0,
    // where it would begin).
    long FirstRecord(Section s) const;
    long ReferenceRecords() const { return coils + inputs + inputRegisters + holdingRegisters; }
    long TotalRecords() const { return 1 + ReferenceRecords() + long{kLinesPerNetwork} * networks; }
    bool IsEmpty() const { return TotalRecords() == 1; }

    bool operator==(const Header &) const = default;
};

Record EncodeHeader(const Header &h);
// A count field that does not hold a number, or holds a negative one, reads 0.
Header DecodeHeader(const Record &r);
// The counts of a header record whose fields hold no number, in field order.
std::vector<Section> CountsNotNumbers(const Record &r);

// A reference: its section and its number within it (from 1).  For networks
// the number is the network number.
struct Reference {
    Section section = Section::Coils;
    int number = 0;
    bool operator==(const Reference &) const = default;
};

// "40001" -> holding register 1.  Exactly five digits with a type digit 0, 1,
// 3 or 4 and a number of at least 1; spaces around are ignored.
std::optional<Reference> ParseReference(std::string_view text);
// Five digits: the type digit and the number with leading zeros.
std::string FormatReference(Reference r);

// The record of a reference, or of the first comment line of a network;
// nullopt when the number lies outside its section.
std::optional<long> RecordOf(const Header &h, Reference r);
// The record of comment line 1-5 of a network.
std::optional<long> NetworkLineRecord(const Header &h, int network, int line);
// The reference that a record of a reference section holds (nullopt for the
// header, network comments and records beyond the sections).
std::optional<Reference> ReferenceOfRecord(const Header &h, long record);

// Records of one section in units of its entries: a reference is one record,
// a network five.
int RecordsPerEntry(Section s);

// ---------------------------------------------------------------------------
// A whole mnemonic file in memory.  Record numbers are those of the file
// (record 1 is the header).  A file whose header promises more records than it
// has keeps its length: every operation stays within the records present.

class Image {
public:
    Image() = default;
    // A new file: the header and blank records for every section.
    explicit Image(const Header &h);
    // The records of a file as read; a partial last record is dropped.
    static Image FromBytes(std::string_view bytes);
    // The same, read straight into the image from a file opened with
    // records of kRecordLength.
    static Image FromFile(plat::RecordFile &file);
    std::string ToBytes() const;

    const Header &Counts() const { return header_; }
    long Records() const { return static_cast<long>(records_.size()); }
    bool Has(long record) const { return record >= 1 && record <= Records(); }
    const Record &At(long record) const {
        return records_.at(static_cast<std::size_t>(record - 1));
    }
    Record &At(long record) { return records_.at(static_cast<std::size_t>(record - 1)); }

    // The record of a reference when the file holds it.
    const Record *Find(Reference r) const;
    Record *Find(Reference r);

    // Entries of a section that the file really holds (the header's count cut
    // to the records present).
    int PresentEntries(Section s) const;
    // Number of the last entry of a section that is not blank (0 = none).
    int LastUsedEntry(Section s) const;

    // Insert opens `quantity` blank entries at `start`; the entries from start
    // on move down and the last ones of the section are lost.  Delete removes
    // `quantity` entries from `start` on; the following ones move up and the
    // end of the section is blanked.  Both refuse a range that does not lie
    // wholly inside the section (start < 1, quantity < 1, or past its end) and
    // then change nothing.
    bool Insert(Section s, int start, int quantity);
    bool Delete(Section s, int start, int quantity);

    // The file with new counts: each section keeps its first entries up to the
    // smaller of the old and new sizes and is blank beyond.
    Image Resized(const Header &h) const;
    // True when the new counts would cut off entries that are not blank.
    bool ResizeLoses(const Header &h) const;

private:
    Header header_;
    std::vector<Record> records_;
};

// Copy between two files (or within one: the source is read whole before the
// destination changes).  Proceed copies the records unchanged; Append puts the
// prepend text before each copied comment (before the first line of each copied
// network comment), cut to the field.
struct CopyRequest {
    Reference source;
    Reference destination;
    int quantity = 0;
    bool append = false;
    std::string prepend;
};
enum class CopyOutcome { Done, BadSource, BadDestination };
// Whether `quantity` entries from `start` on lie inside the section (and in
// the records the file holds).
bool RangeInside(const Image &file, Reference start, int quantity);
CopyOutcome Copy(const Image &source, Image &destination, const CopyRequest &request);

// The text that Append puts before a comment: trailing blanks removed, one
// blank kept as the separator; empty when the prepend text is blank.
std::string PrependText(std::string_view prepend);

} // namespace mnemonic
