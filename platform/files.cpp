/*
 * Maps DOS-style names onto a POSIX directory tree and does the record, text and whole-file input
 * and output there. A caller's name goes through TranslateName and then FileSystem::Resolve, which
 * finds the spelling on disk; the system calls then take that path relative to rootFd_. Replacing
 * a file follows a fixed order: a work file is created beside the target, filled, given the old
 * mode, synced and closed, and Install then renames it and syncs the directory. A TextWriter on a
 * work file takes this path in Close(), and without that call its text is discarded. Failures
 * surface as IoError with errno or an ErrorCode.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/cp437.h"
#include "platform/errors.h"

namespace plat {

namespace {

// Folds a to z alone, whatever the locale: 'a' (97) becomes 'A' (65). Bytes from 0x80 up pass
// unchanged, so accented letters of different case stay different.
char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// write() may take fewer bytes than offered, so the loop continues from where it stopped and
// repeats a call broken by a signal. The descriptor stays open on failure; closing it is the
// caller's task.
void WriteFully(int fd, const char *data, size_t size, const std::string &name) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError(errno, "write", name);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Reads the rest of fd into out and closes fd.  A regular file is read
// into a buffer of its size, without growing and copying.
template <class Buffer> void ReadFullyInto(int fd, const std::string &name, Buffer &out) {
    struct stat st {};
    // The starting size for pipes, devices and files that report length 0.
    std::size_t size = 65536;
    // For a file of 100 bytes the buffer is 101: the first read returns 100, the second has room
    // for 1 and returns 0, so the buffer is not doubled.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        size = static_cast<std::size_t>(st.st_size) + 1; // the 1 meets the end at once
    out.resize(size);
    std::size_t got = 0;
    for (;;) {
        // Keeps at least one byte of room, because a read of zero bytes would return 0 and look
        // like the end of the file.
        if (got == out.size()) out.resize(out.size() * 2);
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close() can change errno, so the cause is saved first.
            const int e = errno;
            ::close(fd);
            throw IoError(e, "read", name);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    ::close(fd);
}

std::string ReadFully(int fd, const std::string &name) {
    std::string out;
    ReadFullyInto(fd, name, out);
    return out;
}

// The new file keeps the mode of the one it replaces, and its owner and
// group where the user may keep them.
void KeepModeOf(int rootFd, const std::string &target, int workFd) {
    struct stat old {};
    // Links are followed here. With no regular file at the target, the work file keeps the mode it
    // was created with.
    if (::fstatat(rootFd, target.c_str(), &old, 0) != 0 || !S_ISREG(old.st_mode)) return;
    ::fchmod(workFd, old.st_mode & 07777);
    // An ordinary user may usually not give a file away, so the second attempt sets the group
    // alone; an owner of -1 means unchanged. Failure of either does not stop the replacement.
    if (::fchown(workFd, old.st_uid, old.st_gid) != 0)
        ::fchown(workFd, static_cast<uid_t>(-1), old.st_gid);
}

// "PLANT/TANK" gives "PLANT", "TANK" gives "." and "/TANK" gives "/", so the result can be opened
// as a directory in each case.
std::string DirectoryOf(const std::string &path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

// Each line, the last included, ends in CR LF, and an empty list gives an empty text. The lengths
// are summed first so that the text is allocated once.
std::string TextFileBytes(const std::vector<std::string> &lines) {
    std::string text;
    std::size_t size = 0;
    for (const std::string &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const std::string &line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Looks at the last path component alone: "A.B\TANK" has no extension, while "TANK." has one,
// since the dot itself counts.
bool HasExtension(std::string_view dosName) {
    const auto part = dosName.find_last_of("\\/:");
    const std::string_view last =
        part == std::string_view::npos ? dosName : dosName.substr(part + 1);
    return last != "." && last != ".." && last.find('.') != std::string_view::npos;
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = FoldAscii(c);
    return out;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// Trims blanks, drops a drive, turns backslashes into slashes and converts CP437 to UTF-8. A name
// of blanks or just "C:" comes out empty, which Resolve reports as an empty path.
std::string TranslateName(std::string_view dosName) {
    while (!dosName.empty() && dosName.front() == ' ')
        dosName.remove_prefix(1);
    while (!dosName.empty() && dosName.back() == ' ')
        dosName.remove_suffix(1);
    // A drive is dropped, and the name after it is taken from the working
    // directory: "C:\PLANT\TANK" is PLANT/TANK of the project directory.
    if (dosName.size() >= 2 && dosName[1] == ':' &&
        ((dosName[0] >= 'A' && dosName[0] <= 'Z') || (dosName[0] >= 'a' && dosName[0] <= 'z'))) {
        // Leading separators go only together with a drive: "C:\TANK" becomes "TANK", but "\TANK"
        // becomes "/TANK" and stays absolute.
        dosName.remove_prefix(2);
        while (!dosName.empty() && (dosName.front() == '\\' || dosName.front() == '/'))
            dosName.remove_prefix(1);
    }
    std::string s(dosName);
    std::replace(s.begin(), s.end(), '\\', '/');
    return Cp437ToUtf8(s);
}

// ---------------------------------------------------------------- RecordFile

RecordFile::RecordFile(int fd, int recordLength, std::string name, bool readOnly)
    : fd_(fd), recLen_(recordLength), name_(std::move(name)), readOnly_(readOnly) {}

RecordFile::~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

void RecordFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the file closed, so that the destructor or a second Close does not close a descriptor
    // number that may by then belong to another file.
    fd_ = -1;
}

// Reads at most one record, whatever the size of out. With records of 128 bytes and a buffer of
// 200, 128 bytes are read and the other 72 set to zero. The result is false when the file ended
// early or the buffer was shorter than a record.
bool RecordFile::ReadInto(int64_t n, std::span<uint8_t> out) {
    const size_t want = std::min(out.size(), static_cast<size_t>(recLen_));
    ReadRecords(n, out.first(want));
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(want), out.end(), uint8_t{0});
    // A buffer shorter than a record never holds the whole record.
    pastEnd_ = pastEnd_ || want < static_cast<size_t>(recLen_);
    return !pastEnd_;
}

// Returns a full record length even past the end of the file, with zeros for what is missing;
// pastEnd_ tells the two cases apart.
std::vector<uint8_t> RecordFile::Read(int64_t n) {
    std::vector<uint8_t> out(static_cast<size_t>(recLen_));
    ReadInto(n, out);
    return out;
}

// Fits the data to one record: shorter data is padded with zeros and longer data is cut, so the
// next record is not touched.
void RecordFile::Write(int64_t n, std::span<const uint8_t> data) {
    std::vector<uint8_t> rec(static_cast<size_t>(recLen_), 0);
    std::copy_n(data.begin(), std::min(data.size(), rec.size()), rec.begin());
    WriteRecords(n, rec);
}

// Records count from 1: with a length of 128, record 3 starts at byte 256. The span may cover
// several records or part of one, as its size alone decides how much is read.
bool RecordFile::ReadRecords(int64_t n, std::span<uint8_t> out) {
    if (n < 1) throw IoError(kBadRecordNumber, "read record", name_);
    size_t got = 0;
    const off_t base = static_cast<off_t>(n - 1) * recLen_;
    while (got < out.size()) {
        const ssize_t r =
            ::pread(fd_, out.data() + got, out.size() - got, base + static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw IoError(errno, "read record", name_);
        }
        // The end of the file is no error; the rest of the buffer is cleared below and pastEnd_ is
        // set.
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), uint8_t{0});
    pastEnd_ = got < out.size();
    return !pastEnd_;
}

// Writes the bytes exactly as given, without padding to a record, and can span several records.
// Writing beyond the end extends the file, and the skipped part reads as zeros.
void RecordFile::WriteRecords(int64_t n, std::span<const uint8_t> data) {
    if (n < 1) throw IoError(kBadRecordNumber, "write record", name_);
    if (readOnly_) throw IoError(kReadOnlyFile, "write record", name_);
    size_t put = 0;
    const off_t base = static_cast<off_t>(n - 1) * recLen_;
    while (put < data.size()) {
        const ssize_t r =
            ::pwrite(fd_, data.data() + put, data.size() - put, base + static_cast<off_t>(put));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw IoError(errno, "write record", name_);
        }
        put += static_cast<size_t>(r);
    }
}

int64_t RecordFile::LengthBytes() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw IoError(errno, "length", name_);
    return st.st_size;
}

// A negative count is taken as 0. A count above the present length extends the file with zeros, as
// ftruncate does.
void RecordFile::Truncate(int64_t records) {
    if (readOnly_) throw IoError(kReadOnlyFile, "truncate", name_);
    if (::ftruncate(fd_, static_cast<off_t>(std::max<int64_t>(records, 0)) * recLen_) != 0)
        throw IoError(errno, "truncate", name_);
}

// ---------------------------------------------------------------- TextReader

TextReader::TextReader(std::string contents, std::string name)
    : text_(std::move(contents)), name_(std::move(name)) {
    // Control-Z (0x1A) ends a DOS text file. Cutting the text here lets the reading methods use
    // text_.size() as their one end test.
    const size_t eof = text_.find('\x1A');
    if (eof != std::string::npos) text_.resize(eof);
}

// Consumes one line end at most: CR LF, a lone CR or a lone LF. In "\r\n\r\n" one call takes the
// first pair and leaves the empty line to be read.
void TextReader::SkipLineEnd() {
    if (pos_ < text_.size() && text_[pos_] == '\r') {
        ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    } else if (pos_ < text_.size() && text_[pos_] == '\n') {
        ++pos_;
    }
}

// A last line without a line end is still returned, and a line end at the very end adds no empty
// line: "A\r\nB" and "A\r\nB\r\n" both give two lines.
std::optional<std::string> TextReader::ReadLine() {
    if (pos_ >= text_.size()) return std::nullopt;
    size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string::npos) end = text_.size();
    std::string line = text_.substr(pos_, end - pos_);
    pos_ = end;
    SkipLineEnd();
    return line;
}

// Skips blanks, commas and line ends, so the number may stand on a later line. If no number
// follows, it returns nothing and pos_ rests on the character that stopped it; calling again
// without moving on gives the same result.
std::optional<int64_t> TextReader::ReadNumber() {
    auto isDigit = [&](size_t i) { return i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; };
    // strchr also finds the terminating zero of its list, so a NUL byte in the text needs the
    // separate test to count as no separator.
    while (pos_ < text_.size() && std::strchr(" \t,\r\n", text_[pos_]) != nullptr &&
           text_[pos_] != '\0')
        ++pos_;
    size_t i = pos_;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
    bool digits = false;
    while (isDigit(i))
        ++i, digits = true;
    if (i < text_.size() && text_[i] == '.') {
        ++i;
        while (isDigit(i))
            ++i, digits = true;
    }
    if (!digits) return std::nullopt;
    // The exponent is taken only when a digit follows: "5E3" reads as 5000, while "5E" reads as 5
    // and leaves the "E".
    if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
        size_t j = i + 1;
        if (j < text_.size() && (text_[j] == '+' || text_[j] == '-')) ++j;
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            i = j;
        }
    }
    // strtod gets only the characters scanned above, which keeps out forms it would accept by
    // itself: "0x10" reads as 0 and leaves "x10".
    const double v = std::strtod(text_.substr(pos_, i - pos_).c_str(), nullptr);
    pos_ = i;
    // Trailing blanks and one line end belong to the number, so a ReadLine after the last number
    // of a line starts on the next line. A comma is left for the next ReadNumber to skip.
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
        ++pos_;
    SkipLineEnd();
    // Just inside the int64_t range of about 9.22e18. Larger values are clamped before llround,
    // whose result would be unspecified for them. In range, halves round away from zero: 2.5 gives
    // 3 and -2.5 gives -3.
    constexpr double lim = 9.2e18;
    if (!(v < lim)) return std::numeric_limits<int64_t>::max();
    if (!(v > -lim)) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::llround(v));
}

// ---------------------------------------------------------------- TextWriter

TextWriter::TextWriter(int fd, std::string name, std::string tempName, std::string target,
                       FileSystem *owner)
    : fd_(fd), name_(std::move(name)), tempName_(std::move(tempName)), target_(std::move(target)),
      owner_(owner) {}

// A work file not yet closed is deleted and its target left as it was; a direct writer still
// flushes what it holds. Errors are swallowed because an exception leaving a destructor ends the
// process.
TextWriter::~TextWriter() {
    if (fd_ < 0) return;
    if (!tempName_.empty()) {
        ::close(fd_);
        try {
            owner_->DeleteIfExists(tempName_);
        } catch (const IoError &) {
        }
        return;
    }
    try {
        FlushBuffer();
    } catch (const IoError &) {
    }
    ::close(fd_);
}

void TextWriter::FlushBuffer() {
    if (buffer_.empty()) return;
    // The buffer is emptied before the write, so that after a failed write the destructor does not
    // send the same bytes again.
    std::string pending;
    pending.swap(buffer_);
    WriteFully(fd_, pending.data(), pending.size(), name_);
}

void TextWriter::Write(std::string_view cp437) {
    buffer_.append(cp437);
    // Text gathers up to 64 KB before a system call, so write errors can appear in a later Write
    // or in Close.
    if (buffer_.size() >= 65536) FlushBuffer();
}

void TextWriter::WriteLine(std::string_view cp437) {
    Write(cp437);
    NewLine();
}

void TextWriter::NewLine() {
    Write("\r\n");
}

// Writes a sign place, the digits and a blank: 42 gives " 42 " and -7 gives "-7 ".
void TextWriter::WriteNumber(int64_t n) {
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude
    // 9223372036854775808 does not fit the signed type.
    const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    Write(n < 0 ? "-" : " ");
    Write(std::to_string(magnitude));
    Write(" ");
}

// The step that makes a replacement take effect; a second call does nothing. If flushing or
// syncing throws, fd_ is still set and the destructor removes the work file.
void TextWriter::Close() {
    if (fd_ < 0) return;
    FlushBuffer();
    if (!tempName_.empty()) {
        KeepModeOf(owner_->rootFd_, target_, fd_);
        owner_->Sync(fd_, false, name_); // a failure leaves fd_ to the destructor
    }
    const int fd = fd_;
    // Cleared before close(), since the descriptor must not be closed twice even when close()
    // reports an error. From here on the destructor does nothing, so this method removes the work
    // file itself.
    fd_ = -1;
    if (::close(fd) != 0) {
        const int e = errno;
        if (!tempName_.empty()) ::unlinkat(owner_->rootFd_, tempName_.c_str(), 0);
        throw IoError(e, "close", name_);
    }
    // Install deletes the work file itself if the rename fails.
    if (!tempName_.empty()) owner_->Install({{tempName_, target_, name_}});
}

// ---------------------------------------------------------------- FileSystem

FileSystem::FileSystem(std::string rootDir) : rootDir_(std::move(rootDir)) {
    // The open descriptor ties relative names to this directory, even if the process later changes
    // its working directory.
    rootFd_ = ::open(rootDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd_ < 0) throw IoError(errno, "open directory", rootDir_);
}

FileSystem::~FileSystem() {
    if (rootFd_ >= 0) ::close(rootFd_);
}

// Walks the name component by component and takes the spelling found on disk: "plant/tank" becomes
// "PLANT/Tank" if those entries exist. With a component missing, exists is false and path holds
// the found part followed by the rest as given, ready for creating the file.
ResolvedName FileSystem::Resolve(std::string_view dosName) {
    const std::string t = TranslateName(dosName);
    ResolvedName out;
    if (t.empty()) return out;
    // An absolute name keeps its slash, and the *at calls then ignore rootFd_.
    std::string cur = t[0] == '/' ? "/" : "";
    bool found = true;
    size_t start = 0;
    while (start <= t.size()) {
        size_t end = t.find('/', start);
        if (end == std::string::npos) end = t.size();
        const std::string comp = t.substr(start, end - start);
        start = end + 1;
        // Doubled slashes are passed over, and a trailing slash ends the walk.
        if (comp.empty()) {
            if (end == t.size()) break;
            continue;
        }
        auto join = [&](const std::string &c) {
            return cur.empty() ? c : (cur.back() == '/' ? cur + c : cur + "/" + c);
        };
        std::string chosen = comp;
        // "." and ".." are appended without a lookup. After the first missing component nothing
        // below it can exist, so the rest is taken as given.
        if (found && comp != "." && comp != "..") {
            struct stat st {};
            // An exact match wins over one that differs in case. Links are not followed, so a link
            // whose target is gone still counts as found.
            if (::fstatat(rootFd_, join(comp).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                found = false;
                const std::string dir = cur.empty() ? "." : cur;
                const int dfd = ::openat(rootFd_, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (dfd >= 0) {
                    // fdopendir takes over the descriptor and closedir closes it; dfd needs its
                    // own close only when fdopendir fails.
                    if (DIR *d = ::fdopendir(dfd)) {
                        std::string best;
                        while (const dirent *e = ::readdir(d)) {
                            const std::string_view entry = e->d_name;
                            // readdir has no fixed order, so among several matches the smallest in
                            // byte order is taken: "TANK" before "Tank".
                            if (EqualIgnoringCase(entry, comp) && (best.empty() || entry < best))
                                best = entry;
                        }
                        ::closedir(d);
                        if (!best.empty()) {
                            chosen = best;
                            found = true;
                        }
                    } else {
                        ::close(dfd);
                    }
                }
            }
        }
        cur = join(chosen);
    }
    out.path = cur.empty() ? "." : cur;
    out.exists = found;
    return out;
}

// Errors carry the name as the caller gave it, not the resolved path. The mode 0666 matters only
// with O_CREAT and is reduced by the umask.
int FileSystem::OpenRaw(std::string_view dosName, int flags, const char *op) {
    const ResolvedName r = Resolve(dosName);
    if (r.path.empty()) throw IoError(ENOENT, op, std::string(dosName));
    const int fd = ::openat(rootFd_, r.path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) throw IoError(errno, op, std::string(dosName));
    return fd;
}

std::unique_ptr<RecordFile> FileSystem::OpenRecords(std::string_view dosName, int recordLength,
                                                    Create create) {
    if (recordLength < 1) throw IoError(EINVAL, "open", std::string(dosName));
    const int extra = create == Create::IfMissing ? O_CREAT : 0;
    int fd;
    bool readOnly = false;
    try {
        fd = OpenRaw(dosName, O_RDWR | extra, "open");
        // A file without write permission for its owner is read-only for
        // every user, as a replace takes it.
        struct stat st {};
        readOnly = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
    } catch (const IoError &e) {
        // Only a lack of permission or a read-only file system leads to a second attempt. That one
        // omits O_CREAT, so a missing file that cannot be created ends in an error.
        if (e.code != EACCES && e.code != EROFS) throw;
        fd = OpenRaw(dosName, O_RDONLY, "open");
        readOnly = true;
    }
    return std::make_unique<RecordFile>(fd, recordLength, std::string(dosName), readOnly);
}

// The whole file is read and closed before the reader is returned, so later changes on disk do not
// show in it.
std::unique_ptr<TextReader> FileSystem::OpenRead(std::string_view dosName) {
    const int fd = OpenRaw(dosName, O_RDONLY, "open");
    return std::make_unique<TextReader>(ReadFully(fd, std::string(dosName)), std::string(dosName));
}

std::unique_ptr<TextWriter> FileSystem::OpenWrite(std::string_view dosName, bool append) {
    // Writes into the file itself: without append the old contents are gone as soon as it opens.
    // The empty work-file name passed below tells TextWriter to skip the sync and Install.
    const int fd = OpenRaw(dosName, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), "open");
    return std::make_unique<TextWriter>(fd, std::string(dosName), std::string(), std::string(),
                                        this);
}

// The old file stays in place until Close on the returned writer. ReplacedPath runs first, so a
// file the user may not change is refused before a work file is created.
std::unique_ptr<TextWriter> FileSystem::OpenReplace(std::string_view dosName) {
    std::string target = ReplacedPath(dosName);
    if (target.empty()) throw IoError(ENOENT, "create", std::string(dosName));
    const std::string temp = CreateTempFor(target, dosName);
    const int fd = ::openat(rootFd_, temp.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        ::unlinkat(rootFd_, temp.c_str(), 0);
        throw IoError(e, "open", std::string(dosName));
    }
    return std::make_unique<TextWriter>(fd, std::string(dosName), temp, std::move(target), this);
}

bool FileSystem::Exists(std::string_view dosName) {
    const ResolvedName r = Resolve(dosName);
    if (!r.exists || r.path.empty()) return false;
    struct stat st {};
    // Follows links, so a link to a missing file does not exist here although Resolve found it.
    // Directories do not count as files.
    return ::fstatat(rootFd_, r.path.c_str(), &st, 0) == 0 && !S_ISDIR(st.st_mode);
}

bool FileSystem::IsDirectory(std::string_view dosName) {
    const ResolvedName r = Resolve(dosName);
    // An empty name stands for the root directory.
    if (r.path.empty()) return true;
    struct stat st {};
    return r.exists && ::fstatat(rootFd_, r.path.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

std::optional<int64_t> FileSystem::Length(std::string_view dosName) {
    const ResolvedName r = Resolve(dosName);
    if (!r.exists || r.path.empty()) return std::nullopt;
    struct stat st {};
    if (::fstatat(rootFd_, r.path.c_str(), &st, 0) != 0) return std::nullopt;
    return st.st_size;
}

// Returns false when there was nothing to delete, including a file that vanished after Resolve. A
// link is removed itself, not the file it points to, and a directory raises an error.
bool FileSystem::DeleteIfExists(std::string_view dosName) {
    const ResolvedName r = Resolve(dosName);
    if (!r.exists || r.path.empty()) return false;
    if (::unlinkat(rootFd_, r.path.c_str(), 0) != 0) {
        if (errno == ENOENT) return false;
        throw IoError(errno, "delete", std::string(dosName));
    }
    return true;
}

void FileSystem::Sync(int fd, bool, const std::string &name) {
    // A file system without fsync (EINVAL, as for directories on some) has
    // nothing to flush.
    if (::fsync(fd) != 0 && errno != EINVAL) throw IoError(errno, "sync", name);
}

// Opens the path just to sync it. For a directory this puts the renames made in it on the disk.
void FileSystem::SyncPath(const std::string &path, bool directory, const std::string &name) {
    const int fd =
        ::openat(rootFd_, path.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0) throw IoError(errno, "sync", name);
    try {
        Sync(fd, directory, name);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

// Starts at from because the entries before it have already been renamed onto their targets.
// Errors are ignored, as this runs while another failure is being reported.
void FileSystem::DeleteWorkFiles(const std::vector<WorkFile> &group, std::size_t from) {
    for (std::size_t i = from; i < group.size(); ++i)
        ::unlinkat(rootFd_, group[i].work.c_str(), 0);
}

// The new contents are on the disk before any rename, and the renames
// before the call returns, so that even a power failure leaves each file
// old or new.
void FileSystem::Install(const std::vector<WorkFile> &group) {
    // Each directory is listed once, so a group within one directory needs one directory sync. The
    // name pointers refer into group, which must not change meanwhile.
    std::vector<std::pair<std::string, const std::string *>> directories; // and a name
    for (std::size_t i = 0; i < group.size(); ++i) {
        const WorkFile &f = group[i];
        if (::renameat(rootFd_, f.work.c_str(), rootFd_, f.target.c_str()) != 0) {
            const int e = errno;
            // Each rename is atomic, the group is not: if the third of four fails, the first two
            // targets are new and work files three and four are deleted.
            DeleteWorkFiles(group, i);
            // The renames already done are still synced. Errors here are dropped so that the
            // rename failure is the one reported.
            for (const auto &[directory, name] : directories)
                try {
                    SyncPath(directory, true, *name);
                } catch (const IoError &) {
                }
            throw IoError(e, "rename", f.name);
        }
        std::string directory = DirectoryOf(f.target);
        if (std::none_of(directories.begin(), directories.end(),
                         [&](const auto &d) { return d.first == directory; }))
            directories.emplace_back(std::move(directory), &f.name);
    }
    for (const auto &[directory, name] : directories)
        SyncPath(directory, true, *name);
}

namespace {

// Moves a file between file systems, where rename cannot work. The source is unlinked only after
// the copy is written and closed. With noReplace, O_EXCL refuses a target that exists.
void CopyThenUnlink(int rootFd, const std::string &from, const std::string &to, bool noReplace,
                    const std::string &name) {
    const int in = ::openat(rootFd, from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw IoError(errno, "rename", name);
    // ReadFully closes in, on success and on failure.
    const std::string data = ReadFully(in, name);
    const int out =
        ::openat(rootFd, to.c_str(),
                 O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (noReplace ? O_EXCL : 0), 0666);
    if (out < 0) throw IoError(errno, "rename", name);
    try {
        WriteFully(out, data.data(), data.size(), name);
    } catch (...) {
        ::close(out);
        throw;
    }
    // Some file systems report a failed write only at close, so the result is checked before the
    // source is removed.
    if (::close(out) != 0) throw IoError(errno, "rename", name);
    if (::unlinkat(rootFd, from.c_str(), 0) != 0) throw IoError(errno, "rename", name);
}

} // namespace

void FileSystem::Rename(std::string_view from, std::string_view to) {
    const ResolvedName rf = Resolve(from);
    if (!rf.exists) throw IoError(ENOENT, "rename", std::string(from));
    const ResolvedName rt = Resolve(to);
    if (rt.path.empty()) throw IoError(ENOENT, "rename", std::string(to));
    // Resolve ignores case, so renaming "tank" to "TANK" finds the source itself as the target.
    // Device and inode number tell this from a different file, which is refused.
    if (rt.exists) {
        struct stat a {
        }, b{};
        const bool same = ::fstatat(rootFd_, rf.path.c_str(), &a, AT_SYMLINK_NOFOLLOW) == 0 &&
                          ::fstatat(rootFd_, rt.path.c_str(), &b, AT_SYMLINK_NOFOLLOW) == 0 &&
                          a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        if (!same) throw IoError(EEXIST, "rename", std::string(to));
        // A change of case only: the target is the name as given.
        const std::string given = TranslateName(to);
        // Joins the directory as found on disk with the last component as typed: "PLANT/tank"
        // renamed to "plant\TANK" gives "PLANT/TANK".
        const size_t slash = rt.path.rfind('/');
        const std::string target =
            (slash == std::string::npos ? std::string() : rt.path.substr(0, slash + 1)) +
            given.substr(given.rfind('/') == std::string::npos ? 0 : given.rfind('/') + 1);
        if (::renameat(rootFd_, rf.path.c_str(), rootFd_, target.c_str()) != 0)
            throw IoError(errno, "rename", std::string(from));
        return;
    }
    // The kernel itself refuses an existing target here, which also covers one created after
    // Resolve looked.
    if (::renameat2(rootFd_, rf.path.c_str(), rootFd_, rt.path.c_str(), RENAME_NOREPLACE) == 0)
        return;
    int e = errno;
    // The file system or kernel does not know the no-replace flag, so a plain rename is used.
    if (e == EINVAL || e == ENOSYS) {
        if (::renameat(rootFd_, rf.path.c_str(), rootFd_, rt.path.c_str()) == 0) return;
        e = errno;
    }
    if (e == EXDEV) return CopyThenUnlink(rootFd_, rf.path, rt.path, true, std::string(from));
    throw IoError(e, "rename", std::string(from));
}

// The work file always lies beside its target: a rename across file
// systems could not be atomic and is reported instead of copied.
void FileSystem::ReplaceFile(std::string_view from, std::string_view to) {
    const ResolvedName rf = Resolve(from);
    if (!rf.exists) throw IoError(ENOENT, "rename", std::string(from));
    const std::string target = ReplacedPath(to);
    if (target.empty()) throw IoError(ENOENT, "rename", std::string(to));
    // Reading access is enough for setting the mode and for syncing; the contents are not changed
    // here.
    const int fd = ::openat(rootFd_, rf.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw IoError(errno, "sync", std::string(from));
    try {
        KeepModeOf(rootFd_, target, fd);
        Sync(fd, false, std::string(from));
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    Install({{rf.path, target, std::string(to)}});
}

// Existing files are compared by device and inode, so links to one file count as the same. Two
// missing names are compared by path without regard to case, and an existing name differs from a
// missing one.
bool FileSystem::SameFile(std::string_view a, std::string_view b) {
    const ResolvedName ra = Resolve(a), rb = Resolve(b);
    if (ra.exists != rb.exists) return false;
    if (ra.exists) {
        struct stat sa {
        }, sb{};
        if (::fstatat(rootFd_, ra.path.c_str(), &sa, 0) == 0 &&
            ::fstatat(rootFd_, rb.path.c_str(), &sb, 0) == 0)
            return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    return UpperAscii(ra.path) == UpperAscii(rb.path);
}

std::vector<uint8_t> FileSystem::ReadAll(std::string_view dosName) {
    const int fd = OpenRaw(dosName, O_RDONLY, "open");
    std::vector<uint8_t> data;
    ReadFullyInto(fd, std::string(dosName), data);
    return data;
}

void FileSystem::WriteAll(std::string_view dosName, std::span<const uint8_t> bytes) {
    const FileImage image{dosName, bytes};
    WriteAll(std::span(&image, 1));
}

// Completes and syncs the work files of the whole group before the first rename, so an error while
// writing leaves the targets untouched.
void FileSystem::WriteAll(std::span<const FileImage> files) {
    std::vector<WorkFile> group;
    group.reserve(files.size());
    try {
        for (const FileImage &file : files) {
            std::string name(file.name);
            std::string target = ReplacedPath(file.name);
            if (target.empty()) throw IoError(ENOENT, "create", name);
            std::string work = CreateTempFor(target, file.name);
            // Entered in the group before the file is opened, so that the outer catch also deletes
            // this work file if a later step fails.
            group.push_back({std::move(work), std::move(target), std::move(name)});
            const WorkFile &f = group.back();
            const int fd = ::openat(rootFd_, f.work.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) throw IoError(errno, "open", f.name);
            try {
                WriteFully(fd, reinterpret_cast<const char *>(file.bytes.data()), file.bytes.size(),
                           f.name);
                KeepModeOf(rootFd_, f.target, fd);
                Sync(fd, false, f.name);
            } catch (...) {
                ::close(fd);
                throw;
            }
            if (::close(fd) != 0) throw IoError(errno, "close", f.name);
        }
    } catch (...) {
        DeleteWorkFiles(group, 0);
        throw;
    }
    // Outside the try block, because Install deletes the work files that remain when it fails.
    Install(group);
}

std::vector<std::string> FileSystem::ReadLines(std::string_view dosName) {
    auto reader = OpenRead(dosName);
    std::vector<std::string> lines;
    while (auto line = reader->ReadLine())
        lines.push_back(std::move(*line));
    return lines;
}

void FileSystem::WriteLines(std::string_view dosName, const std::vector<std::string> &lines) {
    const std::string text = TextFileBytes(lines);
    WriteAll(dosName, std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
}

// Recognises the names CreateTempFor makes: the two-character prefix, eight upper-case hex digits
// and ".TMP", 14 characters in all. The two must be changed together.
bool IsWorkFileName(std::string_view name) {
    constexpr std::string_view kSuffix = ".TMP";
    if (name.size() != 2 + 8 + kSuffix.size() || name.substr(0, 2) != kTempPrefix ||
        name.substr(10) != kSuffix)
        return false;
    return std::all_of(name.begin() + 2, name.begin() + 10,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::vector<std::string> FileSystem::FileNames() {
    std::vector<std::string> names;
    // Opens the directory anew because closedir closes the descriptor it was given, and rootFd_
    // must stay open. A directory that cannot be opened gives an empty list.
    const int dfd = ::openat(rootFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return names;
    DIR *d = ::fdopendir(dfd);
    if (!d) {
        ::close(dfd);
        return names;
    }
    while (const dirent *e = ::readdir(d)) {
        struct stat st {};
        // Links are not followed, so they are left out along with directories.
        if (::fstatat(rootFd_, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            names.emplace_back(e->d_name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the path the rename has to hit: the resolved name, or the file behind it for a link. The
// owner's write bit is checked as well as the user's access, since the superuser would pass the
// access check alone.
std::string FileSystem::ReplacedPath(std::string_view target) {
    const ResolvedName r = Resolve(target);
    if (!r.exists) return r.path;
    struct stat st {};
    if (::fstatat(rootFd_, r.path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return r.path;
    // A link is written through: the file it stands for is replaced, so that
    // a shared file stays shared.
    std::string path = r.path;
    if (S_ISLNK(st.st_mode)) {
        // realpath resolves relative names from the working directory, so the root directory is
        // put in front.
        const std::string full = r.path[0] == '/' ? r.path : rootDir_ + "/" + r.path;
        // For a link whose target is missing realpath fails, and path stays the link itself.
        if (char *real = ::realpath(full.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }
    // A file the user may not change is refused, not replaced by a new one
    // the directory would allow.
    if (::fstatat(rootFd_, path.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode) &&
        ((st.st_mode & S_IWUSR) == 0 || ::faccessat(rootFd_, path.c_str(), W_OK, AT_EACCESS) != 0))
        throw IoError(kReadOnlyFile, "replace", std::string(target));
    return path;
}

std::string FileSystem::CreateTemp(std::string_view target) {
    return CreateTempFor(ReplacedPath(target), target);
}

// The work file lies beside the file that is replaced.
std::string FileSystem::CreateTempFor(const std::string &replaced, std::string_view target) {
    const size_t slash = replaced.rfind('/');
    const std::string prefix =
        slash == std::string::npos ? std::string() : replaced.substr(0, slash + 1);
    // A name already taken moves on to the next counter value; any other error ends the search at
    // once.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[32];
        // The masks keep the number at eight digits: process 70000 (hex 11170) with counter 10
        // gives "1117000A" after the prefix.
        std::snprintf(name, sizeof name, "%s%05X%03X.TMP", kTempPrefix,
                      static_cast<unsigned>(::getpid()) & 0xFFFFF, tempCounter_++ & 0xFFF);
        const std::string candidate = prefix + name;
        // O_EXCL makes creating the file the test for a free name, so two processes cannot obtain
        // the same one.
        const int fd =
            ::openat(rootFd_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) throw IoError(errno, "create", std::string(target));
    }
    throw IoError(EEXIST, "create", std::string(target));
}

} // namespace plat
