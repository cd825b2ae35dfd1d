// Names the user types for files: a DOS name of a base of up to eight
// characters and an extension of up to three, optionally behind a drive and
// directories of the same form, all inside the project directory.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/files.h"

namespace common {

// What is wrong with a typed file name, as the message row says it ("" for
// a name that can be used): wildcards or characters a DOS name never holds,
// a part longer than 8.3, or a way out of the project directory (".." or a
// root without a drive; a drive and its root stand for the project
// directory).
std::string FileNameFault(std::string_view name);

// The same for a base the programs add their own extensions to (a project,
// library or ladder base): its last part holds no extension.
std::string BaseNameFault(std::string_view base);

// The same for a list device: a device name (LPT1:, PRN, NUL ...) or a
// file name.
std::string ListNameFault(std::string_view name);

// The message-row text for a file failure the user can mend (a file that may
// not be written, a directory that is not there), or "" for one that is a
// fault of the system.
std::string FileRefusal(const plat::IoError &error);

// For a file to be read: "Path Not Found: " and the name, as a write there
// says it, when the directory the name lies in is not there; "" when it is
// (a name without a directory lies in the project directory).
std::string MissingDirectoryRefusal(plat::FileSystem &files, std::string_view name);

// The part of FileRefusal for a file that may not be written ("" for any
// other failure).
std::string ReadOnlyRefusal(const plat::IoError &error);

// Runs a write; a failure the user can mend is handed as its FileRefusal text
// to `say` and false returned, any other failure goes on.
bool TryWrite(const std::function<void()> &write,
              const std::function<void(const std::string &)> &say);

} // namespace common
