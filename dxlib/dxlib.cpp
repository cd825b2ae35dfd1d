/*
 * Runs a full-screen menu for viewing a library file of loadable blocks, deleting blocks from it
 * and adding blocks taken from a configuration file. Each file is read whole into words and walked
 * into a list of numbered places, and the two are kept together because a place only points into
 * its words. Deleting and adding first collect the user's answers in memory; after confirmation
 * the library is rebuilt from the blocks chosen, written, and mapped again from the file. The file
 * names must be set and both files mapped before the menu starts, as the choices work on those
 * maps.
 */
#include "dxlib/dxlib.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/file_name.h"
#include "config/config_file.h"
#include "config/config_image.h"
#include "config/dx.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/line_mode.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace dxlib {

namespace {

constexpr int kLibraryPlaces = 40;
// At eight to a row these take rows 5 and 6, just above the note row 7; a larger count needs the
// rows below moved.
constexpr int kConfigPlaces = 15;
constexpr int64_t kShortestFile = 10; // bytes; a shorter file maps as empty

// Screen rows.
constexpr int kConfigTitleRow = 3, kConfigFirstRow = 5, kConfigNoteRow = 7;
// Forty places at eight to a row fill rows 10 to 14, which leaves row 15 for the note.
constexpr int kLibraryTitleRow = 9, kLibraryFirstRow = 10, kLibraryNoteRow = 15;
// AskAt blanks everything from its row down, so the message row has to stay above the menu row for
// a message to survive the next question.
constexpr int kMessageRow = 18, kMenuRow = 20, kChoiceRow = 23;
constexpr int kTitleCol = 25;

using Catalogue = std::vector<config::BlockPlace>; // an empty place has position 0

// A whole answer of digits (spaces around it allowed); nullopt for anything
// else.
std::optional<int> NumberOf(std::string_view answer) {
    const std::string digits = plat::Trim(answer);
    // Six digits at most keep the sum below within an int. A sign is refused like any other
    // non-digit, so a result is never negative.
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// One file's words as mapped, and the place list drawn from them.
struct Mapped {
    // Positions in the place list count from 1 at the start of these words, so the two must be
    // replaced together.
    std::vector<uint16_t> words;
    Catalogue places;
    bool endMark = false; // the blocks were followed by a zero word
};

// Keeps the file names and both maps between menu choices. Deletions are marked in the library map
// itself, while additions wait in a local array, which is why only an aborted deletion has to read
// the library again.
class Dxlib {
public:
    explicit Dxlib(plat::Platform &p) : p_(p), con_(p), screen_(p.screen) {}

    void Run() {
        con_.Clear();
        con_.PrintLine("LOADABLE DX LIBRARY FUNCTIONS");
        con_.PrintLine("SELECT THE LIBRARY FILE TO CHANGE OR VIEW");
        // The library name is asked until there is one, as it is also the file written; the config
        // name may be left empty.
        do
            library_ = AskName("ENTER FILE NAME TYP.. DXK16  OR DXK12");
        while (library_.empty());
        con_.PrintLine("ENTER THE NAME OF THE CONFIG FILE WITH NEW FUNCTIONS TO ADD");
        config_ = AskName("ENTER FILE NAME XXXXX.CFG");
        MapBoth();
        for (;;) {
            ShowMenu();
            const std::string answer = AskAt(kChoiceRow, "enter choice");
            // Cleared only once an answer is in, so the message of the previous choice can be read
            // while the menu waits.
            ClearRows(kMessageRow, kMessageRow);
            const auto choice = NumberOf(answer);
            // An answer that is not a number becomes 0 and so falls to the default case.
            switch (choice.value_or(0)) {
            case 1:
                return;
            case 2:
                ShowConfig();
                break;
            case 3:
                ShowLibrary();
                break;
            case 4:
                Delete();
                break;
            case 5:
                Add();
                break;
            case 6:
                SelectFiles();
                break;
            default:
                Message("ANSWER 1 TO 6");
            }
        }
    }

private:
    // ------------------------------------------------------------ screen

    void ClearRows(int first, int last) {
        for (int row = first; row <= last; ++row)
            screen_.Write(row, 1, std::string(plat::Screen::kCols, ' '));
    }
    void Message(const std::string &text) {
        ClearRows(kMessageRow, kMessageRow);
        screen_.Write(kMessageRow, 1, text.substr(0, plat::Screen::kCols));
    }
    // A file name; one that cannot be used is refused on a line of its own
    // and asked again (an empty answer is taken).
    std::string AskName(std::string_view prompt) {
        for (;;) {
            const std::string name = con_.AskTrimmed(prompt);
            const std::string fault = name.empty() ? "" : common::FileNameFault(name);
            if (fault.empty()) return name;
            con_.PrintLine(fault + ": " + name);
        }
    }

    // A prompt on a row of its own, the rows below it blank.
    std::string AskAt(int row, std::string_view prompt) {
        ClearRows(row, plat::Screen::kRows - 1);
        screen_.Locate(row, 1);
        return con_.Ask(prompt);
    }

    void ShowMenu() {
        ClearRows(kMenuRow, plat::Screen::kRows - 1);
        con_.PrintAt(kMenuRow, 1, "1- QUIT  2- VIEW CONFIG MAP  3- VIEW LIBRARY MAP");
        con_.PrintAt(kMenuRow + 1, 1, "4- DELETE FUNCTION FROM LIBRARY  THEN REMAP");
        con_.PrintAt(kMenuRow + 2, 1, "5- ADD FUNCTION TO LIBRARY  THEN REMAP  6- select files");
    }

    // Place k as k + 1, "-" and its name, eight to a row.  Names are shown
    // as their glyphs, whatever bytes they hold.
    void ShowPlaces(const Catalogue &places, int count, int firstRow) {
        // Each place takes nine columns: k = 10 is place 11, on the second row at column 19. A
        // place beyond the end of the list, or an empty one, still shows its number and dash.
        for (int k = 0; k < count; ++k) {
            const std::string name =
                k < static_cast<int>(places.size()) ? places[k].name : std::string();
            screen_.Write(firstRow + k / 8, 9 * (k % 8) + 1, std::to_string(k + 1) + "-" + name);
        }
    }

    void ShowLibrary() {
        // Stops short of the note row, because MapLibrary writes its note before it calls this.
        ClearRows(kLibraryTitleRow, kLibraryNoteRow - 1);
        screen_.Write(kLibraryTitleRow, kTitleCol, library_ + "   functions in library file");
        ShowPlaces(libraryMap_.places, kLibraryPlaces, kLibraryFirstRow);
    }

    void ShowConfig() {
        // Leaves the note row alone for the same reason as ShowLibrary.
        ClearRows(kConfigTitleRow, kConfigNoteRow - 1);
        screen_.Write(kConfigTitleRow, kTitleCol, config_ + "   functions in config file");
        ShowPlaces(configMap_.places, kConfigPlaces, kConfigFirstRow);
    }

    // ------------------------------------------------------------ maps

    // The words of a file; none, with the reason on the note row, when it
    // is missing, too short or cannot be read.
    std::vector<uint16_t> ReadWords(const std::string &name, int noteRow) {
        // Removes the note of the previous mapping, which may no longer hold for this file.
        ClearRows(noteRow, noteRow);
        try {
            const auto length = p_.files.Length(name);
            if (!length) {
                screen_.Write(noteRow, 1, name + " NOT FOUND: NO FUNCTIONS");
                return {};
            }
            if (*length < kShortestFile) {
                screen_.Write(noteRow, 1, name + " IS SHORTER THAN 10 BYTES: NO FUNCTIONS");
                return {};
            }
            return config::ReadWordFile(p_.files, name);
        } catch (const plat::IoError &e) {
            // A read error ends here as an empty word list, so mapping goes on and shows every
            // place as empty.
            screen_.Write(noteRow, 1, plat::DescribeIoError(e).substr(0, plat::Screen::kCols));
            return {};
        }
    }

    void Note(int row, const std::string &text) {
        screen_.Write(row, 1, text.substr(0, plat::Screen::kCols));
    }

    void MapLibrary() {
        libraryMap_ = {};
        libraryMap_.words = ReadWords(library_, kLibraryNoteRow);
        const auto &w = libraryMap_.words;
        const config::BlockWalk walk = config::WalkLoadableBlocks(w, 0, w.size(), kLibraryPlaces);
        libraryMap_.places = walk.blocks;
        // Pads the list to 40 places so that Delete and Rebuild can index it by any number the
        // user may give, whatever the walk found.
        libraryMap_.places.resize(kLibraryPlaces);
        libraryMap_.endMark = walk.endMark;
        if (!walk.problem.empty()) Note(kLibraryNoteRow, library_ + ": " + walk.problem);
        ShowLibrary();
    }

    void MapConfig() {
        configMap_ = {};
        configMap_.words = ReadWords(config_, kConfigNoteRow);
        const auto &w = configMap_.words;
        if (!w.empty()) {
            // Unlike the library, which is walked from word 0 to its end, a configuration has its
            // blocks in one area only; when there is none, the text in area.none says why and the
            // places stay empty.
            const config::LoadableArea area = config::LoadableAreaOf(w);
            if (!area.none.empty()) {
                Note(kConfigNoteRow, config_ + ": " + area.none);
            } else {
                const config::BlockWalk walk =
                    config::WalkLoadableBlocks(w, area.from, area.end, kConfigPlaces);
                configMap_.places = walk.blocks;
                // There is one note row, so a problem met in the walk is shown in preference to a
                // count that does not agree.
                if (!walk.problem.empty())
                    Note(kConfigNoteRow, config_ + ": " + walk.problem);
                else if (!area.Holds(static_cast<int>(walk.blocks.size())))
                    Note(kConfigNoteRow, config_ + ": WORD 98 COUNTS " +
                                             std::to_string(area.functions) + " FUNCTIONS BUT " +
                                             std::to_string(walk.blocks.size()) +
                                             " LOADABLE BLOCKS ARE THERE");
            }
        }
        // Done outside the condition, so a missing or unusable file also gives 15 places to index.
        configMap_.places.resize(kConfigPlaces);
        ShowConfig();
    }

    void MapBoth() {
        // Clears before mapping, since both maps draw their places and notes on this screen.
        con_.Clear();
        con_.PrintAt(1, 1, "WILL MAP ALL FUNCTIONS IN LIBRARY");
        MapLibrary();
        ClearRows(1, 1);
        con_.PrintAt(1, 1, "WILL MAP ALL FUNCTIONS IN CONFIGURATION");
        MapConfig();
        ClearRows(1, 1);
    }

    // ------------------------------------------------------------ choices

    // A place number 0 .. most; anything else is said and asked again.
    int AskPlace(int row, std::string_view prompt, int most) {
        for (;;) {
            const std::string answer = AskAt(row, prompt);
            const auto n = NumberOf(answer);
            // The lower bound needs no test because NumberOf gives no negative numbers.
            if (n && *n <= most) return *n;
            Message(n ? "NO PLACE " + std::to_string(*n) + ": ANSWER 0 TO " + std::to_string(most)
                      : "NOT A NUMBER: " + answer.substr(0, 60));
        }
    }

    // 1 or 2; anything else is asked again.
    int AskAbortOrContinue(std::string_view prompt) {
        for (;;) {
            const auto n = NumberOf(AskAt(kMenuRow, prompt));
            // An empty optional equals neither number, so an answer that is not a number is asked
            // again.
            if (n == 1 || n == 2) return *n;
            Message("ANSWER 1 OR 2");
        }
    }

    // Places are blanked in the map only; the file changes in Rebuild, after the confirmation.
    void Delete() {
        bool marked = false;
        for (;;) {
            const int n = AskPlace(
                kMenuRow, "enter index number from library to delete or 0 to quit", kLibraryPlaces);
            if (n == 0) break;
            // The place is emptied, not removed, so the other numbers keep their meaning while the
            // user goes on deleting.
            libraryMap_.places[n - 1] = {};
            marked = true;
            ShowLibrary();
        }
        if (AskAbortOrContinue("1- abort   2- continue with deletion ") == 1) {
            // The places marked are open again: the library as its file holds it.
            MapLibrary();
            return;
        }
        // An array of zeros means no additions, so only the blocks still in the map are copied.
        if (marked) Rebuild({});
    }

    void Add() {
        // Zero stands for no addition. A second answer for the same library place replaces the
        // first, and one config place may be given to several library places.
        std::array<int, kLibraryPlaces> additions{}; // config place (1-15) per library place
        for (;;) {
            const int n =
                AskPlace(kMenuRow, "enter index number from config or 0 to quit", kConfigPlaces);
            if (n == 0) break;
            if (configMap_.places[n - 1].position == 0) {
                Message("CONFIG PLACE " + std::to_string(n) + " IS EMPTY: NOTHING TO ADD");
                continue;
            }
            int m = 0;
            // Zero ends the outer question only; once a config place is chosen, a library place
            // must follow.
            while (m == 0) {
                // Asked one row lower so that AskAt does not blank the config number just typed.
                m = AskPlace(kMenuRow + 1, "enter index number for library ", kLibraryPlaces);
                if (m == 0) Message("ANSWER 1 TO 40");
            }
            additions[m - 1] = n;
            Message("LIBRARY PLACE " + std::to_string(m) + " TAKES " +
                    configMap_.places[n - 1].name);
        }
        if (AskAbortOrContinue("1- abort   2- continue with addition ") == 1) return;
        if (additions != std::array<int, kLibraryPlaces>{}) Rebuild(additions);
    }

    // The library again from its kept blocks and the additions, each block
    // word for word, place by place, and the zero word that ended the old
    // library when it had one.  The file is replaced through a work file of
    // its own only when the new one is complete.
    void Rebuild(const std::array<int, kLibraryPlaces> &additions) {
        // Empty places write nothing, so the blocks close up: with place 1 kept, place 2 deleted
        // and an addition at place 3, the new file holds two blocks and the addition is mapped as
        // place 2.
        std::vector<uint16_t> words;
        auto copy = [&](const Mapped &from, const config::BlockPlace &b) {
            // Position 1 is the first word, hence the subtraction. Position and length must lie
            // within the words of the map the block came from.
            const auto first = from.words.begin() + (b.position - 1);
            words.insert(words.end(), first, first + b.length);
        };
        for (int k = 0; k < kLibraryPlaces; ++k) {
            // The addition is looked at first, so one given for an occupied place takes the place
            // of the library's block there.
            if (additions[k] != 0)
                copy(configMap_, configMap_.places[additions[k] - 1]);
            else if (libraryMap_.places[k].position != 0)
                copy(libraryMap_, libraryMap_.places[k]);
        }
        if (libraryMap_.endMark) words.push_back(0);
        try {
            p_.files.WriteAll(library_, config::BytesFromWords(words));
        } catch (const plat::IoError &e) {
            // An empty text means the error was not a read-only refusal, and the general message
            // is used.
            const std::string readOnly = common::ReadOnlyRefusal(e);
            Message((readOnly.empty() ? library_ + " NOT WRITTEN: " + plat::ErrorText(e.code)
                                      : readOnly) +
                    "; LIBRARY UNCHANGED");
        }
        // Runs after a failed write too, which brings back the places marked for deletion. It
        // touches only the library rows, so the failure message stays on the screen.
        MapLibrary();
    }

    void SelectFiles() {
        const std::string library = plat::Trim(AskAt(kMenuRow, "enter new library file name"));
        const std::string config = plat::Trim(AskAt(kMenuRow + 1, "enter new config  file name"));
        // A name that cannot be used keeps the file there was.
        for (const std::string &name : {library, config})
            if (const std::string fault = common::FileNameFault(name);
                !name.empty() && !fault.empty()) {
                Message(fault + ": " + name);
                return;
            }
        // Reached only when both names have passed, so a bad config name does not leave a new
        // library name behind. An empty answer keeps the current file.
        if (!library.empty()) library_ = library;
        if (!config.empty()) config_ = config;
        // Maps again even if both answers were empty, which picks up files changed in the
        // meantime.
        MapBoth();
    }

    // A reference, so the platform has to outlive this object.
    plat::Platform &p_;
    plat::LineConsole con_;
    plat::Screen &screen_;
    std::string library_, config_;
    Mapped libraryMap_, configMap_;
};

} // namespace

void RunDxlib(plat::Platform &p) {
    // The object lasts for this one call, so names and maps are gone when the user quits.
    Dxlib(p).Run();
}

} // namespace dxlib
