/*
 * Turns the header record of a mnemonic file into section counts and back, and derives from those
 * counts where a reference or network lies, so that records can be found, shifted, resized and
 * copied in memory. An Image pairs the decoded counts with the records themselves, and the two may
 * disagree when a file is shorter than its header claims. Position arithmetic therefore goes
 * through Header::FirstRecord and RecordOf, while PresentEntries limits the edits to records that
 * exist. Record numbers start at 1 and vector indexes at 0, hence the "- 1" wherever iterators are
 * formed. Editing the header record through At does not refresh the decoded counts.
 */
#include "mnemonic/mnemonic_file.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace mnemonic {

namespace {

// Header comment field: where each count starts (0-based within the comment)
// and the width of every count.
struct CountField {
    Section section;
    int offset;
};
// Offsets count from the start of the comment, so the inputs count fills comment characters 14-18,
// which are record bytes 19-23. Encoding and decoding share this table, and its order is also the
// order in which CountsNotNumbers reports sections.
constexpr std::array<CountField, 5> kCountFields = {{
    {Section::Coils, 0},
    {Section::Inputs, 14},
    {Section::InputRegisters, 24},
    {Section::HoldingRegisters, 34},
    {Section::Networks, 41},
}};
constexpr int kCountWidth = 5;

// Shorter text is padded with spaces and longer text is cut at width. There is no bounds check, so
// at + width must stay within kRecordLength.
void Put(std::array<char, kRecordLength> &bytes, int at, int width, std::string_view text) {
    for (int i = 0; i < width; ++i)
        bytes[static_cast<std::size_t>(at + i)] =
            i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ';
}

// A count right-aligned in five characters behind its sign position.
std::string FormatCount(int n) {
    std::string digits = std::to_string(n < 0 ? 0 : n);
    // 120 becomes two spaces and "120". The size test also keeps the unsigned subtraction from
    // wrapping when there are more than five digits.
    if (digits.size() < kCountWidth) digits.insert(0, kCountWidth - digits.size(), ' ');
    return digits;
}

// nullopt when the field holds no number (blank, letters, a sign alone).
std::optional<int> ParseCountField(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    if (i < field.size() && field[i] == '+') ++i;
    // A minus sign fails this test, which is how a negative count ends up as nullopt and later as
    // 0.
    if (i == field.size() || field[i] < '0' || field[i] > '9') return std::nullopt;
    int n = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        n = n * 10 + (field[i] - '0');
    while (i < field.size() && field[i] == ' ')
        ++i;
    // Only blanks may follow the digits: "12   " gives 12, while "12A" and "1 2" are rejected as a
    // whole rather than read as 12 or 1.
    if (i != field.size()) return std::nullopt;
    return n;
}

std::string_view CountText(const Record &r, const CountField &f) {
    return r.Comment().substr(static_cast<std::size_t>(f.offset), kCountWidth);
}

bool AllOf(std::string_view s, char c) {
    return std::all_of(s.begin(), s.end(), [c](char x) { return x == c; });
}

} // namespace

char TypeDigit(Section s) {
    switch (s) {
    case Section::Coils:
        return '0';
    case Section::Inputs:
        return '1';
    case Section::InputRegisters:
        return '3';
    case Section::HoldingRegisters:
        return '4';
    case Section::Networks:
        return 'N';
    }
    return '?';
}

// Accepts a lower-case 'n' as well, so this is slightly wider than the inverse of TypeDigit. The
// digits 2 and 5-9 belong to no section.
std::optional<Section> SectionOfDigit(char digit) {
    switch (digit) {
    case '0':
        return Section::Coils;
    case '1':
        return Section::Inputs;
    case '3':
        return Section::InputRegisters;
    case '4':
        return Section::HoldingRegisters;
    case 'N':
    case 'n':
        return Section::Networks;
    default:
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------

Record Record::FromBytes(std::string_view raw) {
    Record r;
    r.SetLine(raw);
    return r;
}

void Record::SetName(std::string_view name) {
    Put(bytes, 0, kNameLength, name);
}
void Record::SetComment(std::string_view comment) {
    Put(bytes, kNameLength, kCommentLength, comment);
}
void Record::SetLine(std::string_view line) {
    Put(bytes, 0, kRecordLength, line);
}

bool Record::HasName() const {
    return !AllOf(Name(), ' ') && !AllOf(Name(), '\0');
}
bool Record::IsBlank() const {
    return !HasName() && AllOf(Comment(), ' ');
}

// ---------------------------------------------------------------------------

int Header::Size(Section s) const {
    // The cast selects the non-const overload; without it this call would resolve to itself and
    // recurse without end. That overload merely picks a member, and the value is copied on return,
    // so nothing is modified.
    return const_cast<Header *>(this)->Size(s);
}

int &Header::Size(Section s) {
    switch (s) {
    case Section::Coils:
        return coils;
    case Section::Inputs:
        return inputs;
    case Section::InputRegisters:
        return inputRegisters;
    case Section::HoldingRegisters:
        return holdingRegisters;
    case Section::Networks:
        return networks;
    }
    return networks;
}

long Header::FirstRecord(Section s) const {
    // Record 1 is the header, so the coils start at 2. With 10 coils and 5 inputs, the inputs
    // start at 12 and the input registers at 17.
    long record = 2;
    for (Section before : kReferenceSections) {
        if (before == s) return record;
        record += Size(before);
    }
    return record; // networks
}

Record EncodeHeader(const Header &h) {
    Record r;
    for (const CountField &f : kCountFields)
        Put(r.bytes, kNameLength + f.offset, kCountWidth, FormatCount(h.Size(f.section)));
    return r;
}

Header DecodeHeader(const Record &r) {
    Header h;
    // An unreadable count becomes 0, which leaves that section empty and moves the later sections
    // forward. CountsNotNumbers applies the same parser, so it can tell such a field from a
    // genuine 0.
    for (const CountField &f : kCountFields)
        h.Size(f.section) = ParseCountField(CountText(r, f)).value_or(0);
    return h;
}

std::vector<Section> CountsNotNumbers(const Record &r) {
    std::vector<Section> bad;
    for (const CountField &f : kCountFields)
        if (!ParseCountField(CountText(r, f))) bad.push_back(f.section);
    return bad;
}

// ---------------------------------------------------------------------------

std::optional<Reference> ParseReference(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // Five digits exactly, which also rules out the 'N' that SectionOfDigit would accept and keeps
    // stoi to four digits, so it cannot throw. "40012" gives holding register 12; "40000" is
    // refused below because numbering starts at 1.
    if (text.size() != 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto section = SectionOfDigit(text[0]);
    if (!section) return std::nullopt;
    const int number = std::stoi(std::string(text.substr(1)));
    if (number < 1) return std::nullopt;
    return Reference{*section, number};
}

std::string FormatReference(Reference r) {
    // The remainder keeps a positive number to four digits, so the zero padding below cannot get a
    // negative length. Number 12 in the holding registers becomes "40012".
    std::string digits = std::to_string(r.number % 10000);
    return std::string(1, TypeDigit(r.section)) + std::string(4 - digits.size(), '0') + digits;
}

int RecordsPerEntry(Section s) {
    return s == Section::Networks ? kLinesPerNetwork : 1;
}

std::optional<long> RecordOf(const Header &h, Reference r) {
    if (r.number < 1 || r.number > h.Size(r.section)) return std::nullopt;
    // Entries are numbered from 1, so entry 1 adds nothing. In a file without references, network
    // 3 begins at 2 + 5 * 2 = record 12.
    return h.FirstRecord(r.section) + long{RecordsPerEntry(r.section)} * (r.number - 1);
}

std::optional<long> NetworkLineRecord(const Header &h, int network, int line) {
    if (line < 1 || line > kLinesPerNetwork) return std::nullopt;
    const auto first = RecordOf(h, {Section::Networks, network});
    if (!first) return std::nullopt;
    return *first + line - 1;
}

// Inverse of RecordOf for the reference sections: with 10 coils, record 11 is coil 10 and record
// 12 is input 1. An empty section spans no records and so matches nothing.
std::optional<Reference> ReferenceOfRecord(const Header &h, long record) {
    for (Section s : kReferenceSections) {
        const long first = h.FirstRecord(s);
        if (record >= first && record < first + h.Size(s))
            return Reference{s, static_cast<int>(record - first + 1)};
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------

Image::Image(const Header &h) : header_(h), records_(static_cast<std::size_t>(h.TotalRecords())) {
    records_[0] = EncodeHeader(h);
}

Image Image::FromBytes(std::string_view bytes) {
    Image image;
    // Integer division drops the partial record: 120 bytes give 2 records, and the last 14 bytes
    // are ignored.
    const std::size_t n = bytes.size() / kRecordLength;
    image.records_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(image.records_[i].bytes.data(), bytes.data() + i * kRecordLength,
                    kRecordLength);
    if (n > 0) image.header_ = DecodeHeader(image.records_[0]);
    return image;
}

Image Image::FromFile(plat::RecordFile &file) {
    static_assert(sizeof(Record) == kRecordLength, "records lie in the image as in the file");
    Image image;
    image.records_.resize(static_cast<std::size_t>(file.RecordCount()));
    // Without a first record there is no header to decode, so the counts stay at 0.
    if (image.records_.empty()) return image;
    file.ReadRecords(1, {reinterpret_cast<uint8_t *>(image.records_.data()),
                         image.records_.size() * kRecordLength});
    image.header_ = DecodeHeader(image.records_[0]);
    return image;
}

std::string Image::ToBytes() const {
    std::string out(records_.size() * kRecordLength, ' ');
    for (std::size_t i = 0; i < records_.size(); ++i)
        std::memcpy(out.data() + i * kRecordLength, records_[i].bytes.data(), kRecordLength);
    return out;
}

const Record *Image::Find(Reference r) const {
    const auto record = RecordOf(header_, r);
    // The last record of the entry is tested, not the first: a network whose five lines are partly
    // cut off by the end of the file counts as absent.
    return record && Has(*record + RecordsPerEntry(r.section) - 1) ? &At(*record) : nullptr;
}

Record *Image::Find(Reference r) {
    return const_cast<Record *>(static_cast<const Image *>(this)->Find(r));
}

int Image::PresentEntries(Section s) const {
    // Records from the section's start to the end of the file, not below 0 when the file ends
    // earlier. With 10 coils promised but 8 records in the file, 7 coils are present. For networks
    // the division discards an incomplete last group of five.
    const long available =
        std::max(0L, Records() - header_.FirstRecord(s) + 1) / RecordsPerEntry(s);
    return static_cast<int>(std::min<long>(header_.Size(s), available));
}

int Image::LastUsedEntry(Section s) const {
    const int per = RecordsPerEntry(s);
    for (int e = PresentEntries(s); e >= 1; --e) {
        const long first = header_.FirstRecord(s) + long{per} * (e - 1);
        // One non-blank line among the five is enough to make a network used.
        for (int k = 0; k < per; ++k)
            if (!At(first + k).IsBlank()) return e;
    }
    return 0;
}

bool Image::Insert(Section s, int start, int quantity) {
    const int size = header_.Size(s);
    // Comparing quantity with the room left avoids start + quantity, which could overflow for a
    // huge quantity.
    if (start < 1 || quantity < 1 || start > size || quantity > size - start + 1) return false;
    const int present = PresentEntries(s);
    if (start > present) return true; // nothing of the range is in the file
    const int per = RecordsPerEntry(s);
    auto begin = records_.begin() + (header_.FirstRecord(s) - 1) + long{per} * (start - 1);
    auto end = records_.begin() + (header_.FirstRecord(s) - 1) + long{per} * present;
    // A quantity valid by the header may still exceed the records present, so the shift is capped
    // at what lies between start and the end.
    const long shift = std::min<long>(long{per} * quantity, end - begin);
    // Moves from the back because the target overlaps the source further down. With 10 entries,
    // inserting 2 at 3 puts entries 3-8 at 5-10, then blanks 3 and 4.
    std::move_backward(begin, end - shift, end);
    std::fill(begin, begin + shift, Record());
    return true;
}

bool Image::Delete(Section s, int start, int quantity) {
    const int size = header_.Size(s);
    if (start < 1 || quantity < 1 || start > size || quantity > size - start + 1) return false;
    const int present = PresentEntries(s);
    if (start > present) return true;
    const int per = RecordsPerEntry(s);
    auto begin = records_.begin() + (header_.FirstRecord(s) - 1) + long{per} * (start - 1);
    auto end = records_.begin() + (header_.FirstRecord(s) - 1) + long{per} * present;
    const long shift = std::min<long>(long{per} * quantity, end - begin);
    // The target lies before the source here, so a forward move is the right direction. With 10
    // entries, deleting 2 at 3 puts entries 5-10 at 3-8, then blanks 9 and 10.
    std::move(begin + shift, end, begin);
    std::fill(end - shift, end, Record());
    return true;
}

Image Image::Resized(const Header &h) const {
    Image out(h);
    for (Section s : {Section::Coils, Section::Inputs, Section::InputRegisters,
                      Section::HoldingRegisters, Section::Networks}) {
        // Counted in records, from the entries really present, so a short file does not contribute
        // more than it has. The rest of the section stays blank from the constructor.
        const long keep = long{RecordsPerEntry(s)} * std::min(PresentEntries(s), h.Size(s));
        std::copy_n(records_.begin() + (header_.FirstRecord(s) - 1), keep,
                    out.records_.begin() + (h.FirstRecord(s) - 1));
    }
    return out;
}

bool Image::ResizeLoses(const Header &h) const {
    for (Section s : {Section::Coils, Section::Inputs, Section::InputRegisters,
                      Section::HoldingRegisters, Section::Networks})
        if (LastUsedEntry(s) > h.Size(s)) return true;
    return false;
}

// ---------------------------------------------------------------------------

std::string PrependText(std::string_view prepend) {
    while (!prepend.empty() && prepend.back() == ' ')
        prepend.remove_suffix(1);
    if (prepend.empty()) return {};
    return std::string(prepend) + ' ';
}

bool RangeInside(const Image &file, Reference start, int quantity) {
    const int present = file.PresentEntries(start.section);
    // The order matters: start is known to lie within the present entries before the remaining
    // room is computed. With 10 present and start 8, at most 3 entries fit.
    return quantity >= 1 && start.number >= 1 && start.number <= present &&
           quantity <= present - start.number + 1;
}

CopyOutcome Copy(const Image &source, Image &destination, const CopyRequest &request) {
    const Section from = request.source.section;
    const Section to = request.destination.section;
    const int q = request.quantity;
    if (!RangeInside(source, request.source, q)) return CopyOutcome::BadSource;
    // Networks copy to networks alone, since an entry there is five records; the four reference
    // sections may be mixed freely.
    if ((from == Section::Networks) != (to == Section::Networks) ||
        !RangeInside(destination, request.destination, q))
        return CopyOutcome::BadDestination;

    const int per = RecordsPerEntry(from);
    // Dereferencing is sound because RangeInside has already placed the number within the section.
    const long first = *RecordOf(source.Counts(), request.source);
    std::vector<Record> copied; // read whole first: source and destination may overlap
    for (long i = 0; i < long{per} * q; ++i)
        copied.push_back(source.At(first + i));

    const std::string prefix = request.append ? PrependText(request.prepend) : std::string();
    const long target = *RecordOf(destination.Counts(), request.destination);
    for (long i = 0; i < static_cast<long>(copied.size()); ++i) {
        Record r = copied[static_cast<std::size_t>(i)];
        if (!prefix.empty()) {
            // The sum is a new string, so the setter does not read from the bytes it overwrites.
            // Text pushed past the field's end is lost.
            if (from != Section::Networks)
                r.SetComment(prefix + std::string(r.Comment()));
            else if (i % per == 0)
                r.SetLine(prefix + std::string(r.Line()));
        }
        destination.At(target + i) = r;
    }
    return CopyOutcome::Done;
}

} // namespace mnemonic
