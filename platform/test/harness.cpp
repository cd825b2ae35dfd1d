#include "platform/test/harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace plat::test {

namespace {

std::string MakeScratchDir() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/keldrin-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw IoError(errno, "mkdtemp", pattern);
    return pattern;
}

class CaptureDevice : public ListDevice {
public:
    explicit CaptureDevice(std::string &sink) : sink_(sink) {}
    void Close() override {}

protected:
    void Put(std::string_view bytes) override { sink_.append(bytes); }

private:
    std::string &sink_;
};

} // namespace

// ---------------------------------------------------------------- keyboard

ScriptedKeyboard &ScriptedKeyboard::Then(std::function<void()> checkpoint) {
    queue_.emplace_back(std::move(checkpoint));
    return *this;
}

void ScriptedKeyboard::Add(std::string_view text) {
    for (unsigned char c : text)
        queue_.emplace_back(keys::Char(c));
}

void ScriptedKeyboard::RunCheckpoints() {
    while (!queue_.empty() && std::holds_alternative<std::function<void()>>(queue_.front())) {
        auto checkpoint = std::move(std::get<std::function<void()>>(queue_.front()));
        queue_.pop_front();
        checkpoint();
    }
}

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

std::optional<KeyCode> ScriptedKeyboard::Poll() {
    if (!IdleCheck()) return std::nullopt;
    const KeyCode k = std::get<KeyCode>(queue_.front());
    queue_.pop_front();
    return k;
}

KeyCode ScriptedKeyboard::Wait() {
    ++waits;
    RunCheckpoints();
    if (queue_.empty()) throw ScriptExhausted{};
    idlePolls_ = 0;
    const KeyCode k = std::get<KeyCode>(queue_.front());
    queue_.pop_front();
    return k;
}

size_t ScriptedKeyboard::Pending() const {
    return static_cast<size_t>(std::count_if(queue_.begin(), queue_.end(), [](const auto &item) {
        return std::holds_alternative<KeyCode>(item);
    }));
}

// ---------------------------------------------------------------- list devices

std::unique_ptr<ListDevice> CapturedListDevices::Open(std::string_view name, ListMode mode) {
    const ListName n = ClassifyListName(name);
    if (n.target != ListTarget::File) return OpenDevice(name);
    ++opens;
    const int flags = O_WRONLY | O_CREAT | (mode == ListMode::Append ? O_APPEND : O_TRUNC);
    return std::make_unique<FdListDevice>(files_.OpenRaw(name, flags, "open list"),
                                          std::string(name));
}

std::unique_ptr<ListDevice> CapturedListDevices::OpenDevice(std::string_view name) {
    const ListName n = ClassifyListName(name);
    ++opens;
    switch (n.target) {
    case ListTarget::Nul:
        return std::make_unique<NulListDevice>();
    case ListTarget::Printer:
        if (printerError) throw IoError(*printerError, "open list", std::string(name));
        return std::make_unique<CaptureDevice>(printed[n.device]);
    default:
        throw IoError(ENODEV, "open list", std::string(name));
    }
}

// ---------------------------------------------------------------- serial port

void FakeSerialPort::Open(std::string_view openString) {
    opens.emplace_back(openString);
    if (openError) throw IoError(*openError, "open", std::string(openString));
    open = true;
}

void FakeSerialPort::Write(std::span<const uint8_t> bytes) {
    if (!open) throw IoError(EBADF, "write", "COM");
    frames.emplace_back(bytes.begin(), bytes.end());
    if (respond) {
        const std::vector<uint8_t> reply = respond(bytes);
        Feed(reply, replyDelayPolls);
    }
}

void FakeSerialPort::Feed(std::span<const uint8_t> bytes, long afterPolls) {
    for (uint8_t b : bytes)
        pending_.emplace_back(polls + afterPolls, b);
    Deliver();
}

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

std::vector<uint8_t> FakeSerialPort::Read(int n) {
    std::vector<uint8_t> out;
    while (n-- > 0 && !rx_.empty()) {
        out.push_back(rx_.front());
        rx_.pop_front();
    }
    Deliver();
    return out;
}

void FakeSerialPort::Discard() {
    rx_.clear();
    Deliver();
}

bool FakeSerialPort::TakeReceiveFault() {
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
    : ownDir_(directory.empty()), dir(directory.empty() ? MakeScratchDir() : std::move(directory)),
      files(dir), lists(files), platform{screen, keys, files, lists, serial, launcher} {}

Harness::~Harness() {
    if (ownDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

void Harness::RegisterProgram(std::string name, ProgramEntry entry) {
    programs_[UpperAscii(name)] = std::move(entry);
}

RunResult Harness::Run(const ProgramEntry &entry) {
    RunResult result;
    ProgramEntry current = entry;
    for (int started = 0;; ++started) {
        screen = Screen();
        try {
            current(platform);
            result.ending = Ending::Returned;
            result.next.clear();
            return result;
        } catch (const ProgramExit &e) {
            result.next = e.next;
            if (e.next.empty()) {
                result.ending = Ending::EndedToOs;
                return result;
            }
            const auto it = programs_.find(UpperAscii(e.next));
            if (it == programs_.end() || started >= 1000) {
                result.ending = Ending::Chained;
                return result;
            }
            result.ran.push_back(e.next);
            current = it->second;
        } catch (const ScriptExhausted &) {
            result.ending = Ending::ScriptExhausted;
            return result;
        }
    }
}

std::string Harness::Printed(std::string_view device) const {
    const auto it = lists.printed.find(UpperAscii(device.substr(0, device.find(':'))));
    return it == lists.printed.end() ? std::string() : it->second;
}

} // namespace plat::test
