// The check that the library was built for the project's memory sizes.
#include "ladedit/editor.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace ladedit {

// The library's environment must hold the project's model class and numbers
// of coils, inputs, input and holding registers as its first five values.
// An empty environment passes; one that cannot be opened is a failure; any
// difference (a missing or unreadable value included) stops the operation
// until the user acknowledges it with Enter.
bool Editor::LibraryEnvironmentMatches() {
    frame_.SetStep(step::LibraryEnvironment);
    const std::string name = LibraryName() + ".evn";
    std::unique_ptr<plat::TextReader> reader;
    try {
        if (platform_.files.Exists(name)) reader = platform_.files.OpenRead(name);
    } catch (const plat::IoError &) {
        reader.reset();
    }
    if (!reader) {
        frame_.ShowFailure("Library File Missing");
        return false;
    }
    if (platform_.files.Length(name).value_or(0) == 0) return true;

    const ladder::ReferenceRanges &r = env_.ranges;
    const int project[5] = {env_.modelClass, r.coils, r.inputs, r.inputRegisters,
                            r.holdingRegisters};
    bool same = true;
    for (int i = 0; i < 5 && same; ++i) {
        const std::optional<int64_t> value = reader->ReadNumber();
        same = value && *value == project[i];
    }
    if (same) return true;

    frame_.ShowMessage("cr to cont", "lib file evn<> ");
    while (frame_.WaitKey().ch != common::kEnter) {
    }
    frame_.ClearMessage();
    return false;
}

} // namespace ladedit
