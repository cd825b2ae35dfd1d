/*
 * Checks typed file names and turns file failures into message-row text, where an empty string
 * means there is nothing to report. Project bases and file names for listings go through the same
 * part-by-part DOS check, and a base must then pass a rule of its own. On the failure side the
 * error code decides whether a failure becomes text, and TryWrite uses that answer to choose
 * between reporting and rethrowing.
 */
#include "common/file_name.h"

#include <cctype>
#include <cerrno>
#include <string_view>

#include "platform/list_device.h"
#include "platform/text.h"

namespace common {

namespace {

bool DosNameChar(unsigned char c) {
    if (c >= 128) return true; // the code page's letters
    if (std::isalnum(c)) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

// One part between separators: BASE or BASE.EXT.
bool DosPart(std::string_view part) {
    // Only the first dot splits the part. In A.B.C the extension becomes B.C, which fits three
    // characters but fails below because a dot is not in the allowed set.
    const std::size_t dot = part.find('.');
    const std::string_view base = part.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? "" : part.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    for (const std::string_view s : {base, ext})
        for (const char c : s)
            if (!DosNameChar(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

std::string FileNameFault(std::string_view name) {
    // A drive stands for the project directory, and so does its root.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
        name.remove_prefix(2);
        while (!name.empty() && (name.front() == '\\' || name.front() == '/'))
            name.remove_prefix(1);
    } else if (!name.empty() && (name.front() == '\\' || name.front() == '/')) {
        return "Outside Project Directory";
    }
    std::string fault;
    // Takes one part per turn: LIB\PUMP.VKT checks LIB, then PUMP.VKT. An empty part, from an
    // empty name or a doubled or trailing separator, fails DosPart for its empty base.
    while (fault.empty()) {
        const std::size_t sep = name.find_first_of("\\/");
        const std::string_view part = name.substr(0, sep);
        if (part == "..") return "Outside Project Directory";
        if (part != "." && !DosPart(part)) fault = "Invalid File Name";
        if (sep == std::string_view::npos) break;
        name.remove_prefix(sep + 1);
    }
    return fault;
}

std::string BaseNameFault(std::string_view base) {
    if (std::string fault = FileNameFault(base); !fault.empty()) return fault;
    const std::size_t sep = base.find_last_of("\\/:");
    const std::string_view last = sep == std::string_view::npos ? base : base.substr(sep + 1);
    // A dot in a directory is allowed: LIB.A\PUMP passes, PUMP.A does not.
    return last.find('.') == std::string_view::npos ? "" : "Invalid File Name";
}

std::string ListNameFault(std::string_view name) {
    switch (plat::ClassifyListName(name).target) {
    case plat::ListTarget::File:
        return FileNameFault(plat::Trim(name));
    case plat::ListTarget::None:
        return "Invalid File Name";
    default:
        return {};
    }
}

std::string ReadOnlyRefusal(const plat::IoError &error) {
    switch (error.code) {
    case plat::kReadOnlyFile:
    case EACCES:
    case EPERM:
    case EROFS:
        return "File is read-only: " + error.name;
    default:
        return {};
    }
}

std::string FileRefusal(const plat::IoError &error) {
    if (std::string text = ReadOnlyRefusal(error); !text.empty()) return text;
    switch (error.code) {
    case ENOENT:
    case ENOTDIR:
        return "Path Not Found: " + error.name;
    default:
        return {};
    }
}

std::string MissingDirectoryRefusal(plat::FileSystem &files, std::string_view name) {
    const std::size_t cut = name.find_last_of("\\/");
    if (cut == std::string_view::npos || files.IsDirectory(name.substr(0, cut))) return {};
    // Builds the error a failed open would raise, so the wording comes from FileRefusal and stays
    // the same.
    return FileRefusal(plat::IoError(ENOENT, "open", std::string(name)));
}

bool TryWrite(const std::function<void()> &write,
              const std::function<void(const std::string &)> &say) {
    try {
        write();
        return true;
    } catch (const plat::IoError &e) {
        const std::string text = FileRefusal(e);
        // An empty text marks a failure the user cannot mend; the bare throw passes on the
        // original exception with its code and name.
        if (text.empty()) throw;
        say(text);
        return false;
    }
}

} // namespace common
