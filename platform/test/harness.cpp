/*
 * Runs program entries in the test process on a fake platform and reports runs that end
 * differently from what the test expects. Harness::Run hands over to RunPrograms, which calls an
 * entry and follows its ProgramExit to the next registered program until the chain stops; Run then
 * compares the result and the leftover script with the expectation. The program's key requests
 * pull keys from a queue, and checkpoints in that queue run on the way. The serial port has no
 * real time: its clock is the number of BytesWaiting calls.
 */
#include "platform/test/harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace plat::test {

namespace {

// Appends straight to the buffer in CapturedListDevices::printed, which must outlive it. Map
// entries do not move, so the reference holds while other devices are added, and a reopened
// printer continues its old text.
class CaptureDevice : public ListDevice {
public:
    explicit CaptureDevice(std::string &sink) : sink_(sink) {}
    void Close() override {}

protected:
    void Put(std::string_view bytes) override { sink_.append(bytes); }

private:
    std::string &sink_;
};

// The keys that have a name of their own.
constexpr std::pair<KeyCode, const char *> kNamedKeys[] = {
    {keys::Enter, "Enter"},
    {keys::Esc, "Esc"},
    {keys::Tab, "Tab"},
    {keys::Backspace, "Bksp"},
    {keys::CtrlO, "Ctrl-O"},
    {keys::ShiftTab, "Shift-Tab"},
    {keys::F1, "F1"},
    {keys::F2, "F2"},
    {keys::F3, "F3"},
    {keys::F4, "F4"},
    {keys::F5, "F5"},
    {keys::F6, "F6"},
    {keys::F7, "F7"},
    {keys::F8, "F8"},
    {keys::F9, "F9"},
    {keys::F10, "F10"},
    {keys::Home, "Home"},
    {keys::Up, "Up"},
    {keys::PgUp, "PgUp"},
    {keys::Left, "Left"},
    {keys::Right, "Right"},
    {keys::End, "End"},
    {keys::Down, "Down"},
    {keys::PgDn, "PgDn"},
    {keys::Ins, "Ins"},
    {keys::Del, "Del"},
    {keys::CtrlLeft, "Ctrl-Left"},
    {keys::CtrlRight, "Ctrl-Right"},
    {keys::CtrlEnd, "Ctrl-End"},
    {keys::CtrlPgDn, "Ctrl-PgDn"},
    {keys::CtrlHome, "Ctrl-Home"},
    {keys::CtrlPgUp, "Ctrl-PgUp"},
};

// The table comes first, so Enter is not shown as byte 13. Next come the extended keys, as Alt-A
// to Alt-Z or a scan number, then control bytes by number (code 1 gives "byte 1"), and the rest as
// a quoted character.
std::string KeyName(KeyCode k) {
    for (const auto &[key, name] : kNamedKeys)
        if (key == k) return name;
    if (k.extended()) {
        for (char c = 'A'; c <= 'Z'; ++c)
            if (keys::AltScan(c) == k.scan) return std::string("Alt-") + c;
        return "scan " + std::to_string(k.scan);
    }
    if (k.ch < 0x20 || k.ch == 0x7F) return "byte " + std::to_string(k.ch);
    return "'" + Cp437ToUtf8(std::string(1, static_cast<char>(k.ch))) + "'";
}

std::string ScreenDump(const Screen &screen) {
    std::string out;
    for (int row = 1; row <= Screen::kRows; ++row) {
        std::string text = screen.RowUtf8(row);
        // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text
        // goes.
        text.erase(text.find_last_not_of(' ') + 1);
        out += (row < 10 ? " " : "") + std::to_string(row) + "|" + text + "\n";
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- keyboard

ScriptedKeyboard &ScriptedKeyboard::Then(std::function<void()> checkpoint, Where where) {
    queue_.emplace_back(Checkpoint{std::move(checkpoint), where});
    return *this;
}

void ScriptedKeyboard::Add(std::string_view text) {
    for (unsigned char c : text)
        queue_.emplace_back(ScriptKey{keys::Char(c)});
}

void ScriptedKeyboard::RunCheckpoints() {
    while (!queue_.empty() && std::holds_alternative<Checkpoint>(queue_.front())) {
        // Taken out of the queue before it runs, because a checkpoint may itself change the
        // script. Keys it types go to the back, behind what is already queued.
        auto checkpoint = std::move(std::get<Checkpoint>(queue_.front()).run);
        queue_.pop_front();
        checkpoint();
    }
}

// A true result means that a key is at the front, which Take relies on. Empty checks in a row are
// counted: with maxIdlePolls at 100, the first 100 return false and the next one throws, which
// ends a program that polls forever.
bool ScriptedKeyboard::IdleCheck() {
    RunCheckpoints();
    if (!queue_.empty()) {
        idlePolls_ = 0;
        return true;
    }
    if (++idlePolls_ > maxIdlePolls) throw ScriptExhausted{};
    return false;
}

bool ScriptedKeyboard::Available() {
    return IdleCheck();
}

// The caller must have run the checkpoints and seen a non-empty queue.
KeyCode ScriptedKeyboard::Take() {
    const KeyCode k = std::get<ScriptKey>(queue_.front()).key;
    queue_.pop_front();
    return k;
}

std::optional<KeyCode> ScriptedKeyboard::Poll() {
    if (!IdleCheck()) return std::nullopt;
    return Take();
}

KeyCode ScriptedKeyboard::Wait() {
    ++waits;
    RunCheckpoints();
    // Thrown at the first wait without a key, unlike the idle checks, since nothing could ever end
    // this wait.
    if (queue_.empty()) throw ScriptExhausted{};
    idlePolls_ = 0;
    return Take();
}

// Runs no checkpoint. With a and b typed ahead and c typed normally, only c remains; a typed-ahead
// key behind c would remain too.
void ScriptedKeyboard::DiscardTypedAhead() {
    while (!queue_.empty() && std::holds_alternative<ScriptKey>(queue_.front()) &&
           std::get<ScriptKey>(queue_.front()).typedAhead)
        queue_.pop_front();
}

size_t ScriptedKeyboard::Pending() const {
    return static_cast<size_t>(std::count_if(queue_.begin(), queue_.end(), [](const auto &item) {
        return std::holds_alternative<ScriptKey>(item);
    }));
}

std::string ScriptedKeyboard::Unused() const {
    std::string out;
    for (const auto &item : queue_) {
        if (!out.empty()) out += ' ';
        if (const auto *k = std::get_if<ScriptKey>(&item)) {
            out += KeyName(k->key) + (k->typedAhead ? " (typed ahead)" : "");
        } else {
            const Where &at = std::get<Checkpoint>(item).where;
            const std::string_view file = at.file;
            // The place holds the path as compiled; only the file name is kept. Without a slash,
            // npos + 1 is 0 and the name stays whole.
            out += "checkpoint at " + std::string(file.substr(file.find_last_of('/') + 1)) + ":" +
                   std::to_string(at.line);
        }
    }
    return out;
}

// ---------------------------------------------------------------- list devices

std::unique_ptr<ListDevice> CapturedListDevices::Open(std::string_view name, ListMode mode) {
    const ListName n = ClassifyListName(name);
    // Devices are passed on before the count below, because OpenDevice counts its own opens; each
    // open is counted once.
    if (n.target != ListTarget::File) return OpenDevice(name);
    ++opens;
    const int flags = O_WRONLY | O_CREAT | (mode == ListMode::Append ? O_APPEND : O_TRUNC);
    return std::make_unique<FdListDevice>(files_.OpenRaw(name, flags, "open list"),
                                          std::string(name));
}

std::unique_ptr<ListDevice> CapturedListDevices::OpenDevice(std::string_view name) {
    const ListName n = ClassifyListName(name);
    // Counted before anything can throw, so refused opens show up in the count as well.
    ++opens;
    switch (n.target) {
    case ListTarget::Nul:
        return std::make_unique<NulListDevice>();
    case ListTarget::Printer:
        if (printerError) throw IoError(*printerError, "open list", std::string(name));
        // Indexing the map creates the buffer, so a printer that was opened but never written to
        // has an empty entry in printed.
        return std::make_unique<CaptureDevice>(printed[n.device]);
    default:
        throw IoError(ENODEV, "open list", std::string(name));
    }
}

// ---------------------------------------------------------------- serial port

void FakeSerialPort::Open(std::string_view openString) {
    // Recorded before the error is thrown, so a test can see failed attempts too.
    opens.emplace_back(openString);
    if (openError) throw IoError(*openError, "open", std::string(openString));
    open = true;
}

void FakeSerialPort::Write(std::span<const uint8_t> bytes) {
    if (!open) throw IoError(EBADF, "write", "COM");
    // Stored before respond runs, so the callback already finds the current frame at the end of
    // frames.
    frames.emplace_back(bytes.begin(), bytes.end());
    if (respond) {
        const std::vector<uint8_t> reply = respond(bytes);
        Feed(reply, replyDelayPolls);
    }
}

// Stamps each byte with the poll at which it is due. Fed at poll 5 with afterPolls 2, it is
// delivered by the BytesWaiting call that makes polls 7; with 0 it is there at once, if the queue
// has room.
void FakeSerialPort::Feed(std::span<const uint8_t> bytes, long afterPolls) {
    for (uint8_t b : bytes)
        pending_.emplace_back(polls + afterPolls, b);
    Deliver();
}

// Moves due bytes in the order they were fed: a byte due early still waits behind a later one in
// front of it. When rx_ holds kQueueSize bytes the rest stay pending, so nothing is lost by
// overflow.
void FakeSerialPort::Deliver() {
    while (!pending_.empty() && pending_.front().first <= polls &&
           rx_.size() < static_cast<size_t>(kQueueSize)) {
        rx_.push_back(pending_.front().second);
        pending_.pop_front();
    }
}

int FakeSerialPort::BytesWaiting() {
    ++polls;
    Deliver();
    return static_cast<int>(rx_.size());
}

// Returns fewer than n bytes when fewer have arrived, and none for n of 0 or less. The room gained
// is filled with bytes already due, without counting a poll.
std::vector<uint8_t> FakeSerialPort::Read(int n) {
    std::vector<uint8_t> out;
    while (n-- > 0 && !rx_.empty()) {
        out.push_back(rx_.front());
        rx_.pop_front();
    }
    Deliver();
    return out;
}

// Drops only what has arrived. Bytes that are not yet due stay pending, and due ones that had
// found no room move in.
void FakeSerialPort::Discard() {
    rx_.clear();
    Deliver();
}

bool FakeSerialPort::TakeReceiveFault() {
    // Reads and clears in one step, so one injected fault is reported once.
    return std::exchange(fault_, false);
}

// ---------------------------------------------------------------- launcher

bool FakeLauncher::CanStart(std::string_view name) {
    return missing.count(UpperAscii(name)) == 0;
}

int FakeLauncher::RunChild(std::string_view name) {
    children.emplace_back(name);
    return runChild ? runChild(name) : 0;
}

// ---------------------------------------------------------------- harness

Harness::Harness(std::string directory)
    : scratch_(directory.empty() ? std::make_unique<testsupport::ScratchDir>() : nullptr),
      dir(scratch_ ? scratch_->path : std::move(directory)), files(dir),
      lists(files), platform{screen, keys, files, lists, serial, launcher} {}

Harness::~Harness() {
    // A test that drives a routine with the keyboard directly, without Run.
    if (!keys.Unused().empty())
        ADD_FAILURE() << "The test ended with the script unused: " << keys.Unused() << "\nScreen:\n"
                      << ScreenDump(screen);
}

void Harness::RegisterProgram(std::string name, ProgramEntry entry) {
    // The upper-case key makes the lookup in RunPrograms independent of case; registering a name
    // again replaces its entry.
    programs_[UpperAscii(name)] = std::move(entry);
}

bool Ends::Matches(const RunResult &r) const {
    if (!ending_) return true;
    if (r.ending != *ending_) return false;
    // The next program matters only for a chained ending.
    return r.ending != Ending::Chained || EqualIgnoringCase(r.next, next_);
}

std::string Ends::Describe() const {
    if (!ending_) return "any ending";
    // Goes through DescribeEnding, so that the expected and the actual ending are worded alike in
    // a failure message.
    RunResult r;
    r.ending = *ending_;
    r.next = next_;
    return DescribeEnding(r);
}

// Knows only the names in the table, in their exact case: "F10" is found, while "f10" and "Alt-H"
// give nothing.
std::optional<KeyCode> NamedKey(std::string_view name) {
    for (const auto &[key, keyName] : kNamedKeys)
        if (name == keyName) return key;
    return std::nullopt;
}

std::string DescribeEnding(const RunResult &r) {
    switch (r.ending) {
    case Ending::Chained:
        return "started " + r.next;
    case Ending::EndedToOs:
        return "ended to the operating system";
    case Ending::ScriptExhausted:
        return "still waiting for a key";
    case Ending::Returned:
        break;
    }
    return "returned without a program start";
}

RunResult Harness::Run(const ProgramEntry &entry, const Ends &expected, Where where) {
    RunResult result = RunPrograms(entry);
    if (!expected.Matches(result))
        ADD_FAILURE_AT(where.file, static_cast<int>(where.line))
            << "The run " << DescribeEnding(result) << "; expected: " << expected.Describe()
            << "\nScript unused: " << (keys.Unused().empty() ? "none" : keys.Unused())
            << "\nScreen:\n"
            << ScreenDump(screen);
    else if (!expected.EarlyEndExpected() && !keys.Unused().empty())
        ADD_FAILURE_AT(where.file, static_cast<int>(where.line))
            << "The run " << DescribeEnding(result) << " with the script unused: " << keys.Unused()
            << "\n(Ends::...().EarlyEnd() when the test expects that)\nScreen:\n"
            << ScreenDump(screen);
    // Dropped after the report, so that the destructor does not fail the test again for the same
    // leftovers.
    keys.Clear();
    return result;
}

RunResult Harness::RunPrograms(const ProgramEntry &entry) {
    RunResult result;
    ProgramEntry current = entry;
    for (int started = 0;; ++started) {
        // Each program starts on a blank screen, while the key script, files, printers and serial
        // port carry over from the one before.
        screen = Screen();
        try {
            current(platform);
            result.ending = Ending::Returned;
            result.next.clear();
            return result;
        } catch (const ProgramExit &e) {
            result.next = e.next;
            // An exit without a program name is the end to the operating system.
            if (e.next.empty()) {
                result.ending = Ending::EndedToOs;
                return result;
            }
            const auto it = programs_.find(UpperAscii(e.next));
            // The limit stops programs that start each other forever: after 1000 chained starts
            // the next one is reported as Chained, even if it is registered.
            if (it == programs_.end() || started >= 1000) {
                result.ending = Ending::Chained;
                return result;
            }
            result.ran.push_back(e.next);
            current = it->second;
        } catch (const ScriptExhausted &) {
            // The screen is left as it was, so the failure message of Run can show where the
            // program was waiting.
            result.ending = Ending::ScriptExhausted;
            return result;
        }
    }
}

std::string Harness::Printed(std::string_view device) const {
    // The name is cut at a colon and raised to upper case, so "lpt1:" finds LPT1. A device that
    // was never opened gives an empty string.
    const auto it = lists.printed.find(UpperAscii(device.substr(0, device.find(':'))));
    return it == lists.printed.end() ? std::string() : it->second;
}

} // namespace plat::test
