/*
 * Turns the lines of an environment text into a model class, four quantities and a table of
 * function definitions, and turns that structure back into text. Reading splits the text, takes
 * the head from the first six lines and then walks through pairs of definition and name lines.
 * What cannot be used goes into a problem list and reading continues, so a damaged text still
 * yields its sound parts. The line views point into the caller's text, which must outlive the
 * parse; the results hold copies.
 */
#include "ladder/environment.h"

#include <charconv>

#include "platform/files.h"

namespace ladder {

namespace {

// No number of the file is larger than a 16-bit word.
constexpr int kLargest = 65535;

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits text into lines at CR LF, a bare LF or a bare CR; 0x1A ends the text.
std::vector<std::string_view> SplitLines(std::string_view text) {
    if (auto eof = text.find('\x1A'); eof != std::string_view::npos) text = text.substr(0, eof);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // The LF of a CR LF pair is passed over here, or it would add an empty line and shift the
        // line numbers. In "a\r\nb" the CR at 1 moves i to 2 and start to 3.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The numbers of a line, spaces around them ignored; nullopt when something
// else stands there or a number does not fit.
std::optional<std::vector<int>> NumbersOf(std::string_view line) {
    std::vector<int> numbers;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        // A blank line gives an empty list, not nullopt, so callers must test for both.
        if (i == line.size()) return numbers;
        int value = 0;
        const char *first = line.data() + i;
        // from_chars takes a minus sign but not a plus, so a plus is passed over first.
        if (*first == '+') ++first;
        auto [ptr, ec] = std::from_chars(first, line.data() + line.size(), value);
        // A number must run up to a blank or the end of the line: "12x" rejects the whole line, as
        // does a value too large for int.
        if (ec != std::errc() || (ptr < line.data() + line.size() && !IsBlank(*ptr)))
            return std::nullopt;
        numbers.push_back(value);
        i = static_cast<std::size_t>(ptr - line.data());
    }
}

std::string LineProblem(std::size_t line, std::string_view what) {
    return "line " + std::to_string(line) + ": " + std::string(what);
}

// `declared` definition and name line pairs from line index `line` on.
DefinitionsRead ReadDefinitions(const std::vector<std::string_view> &lines, std::size_t line,
                                int declared) {
    DefinitionsRead out;
    int read = 0;
    int d = 0;
    // The step of two lines sits in the loop header so that continue also passes over the name
    // line of a rejected definition and the next pair stays aligned.
    for (; d < declared && line < lines.size(); ++d, line += 2) {
        const auto numbers = NumbersOf(lines[line]);
        if (!numbers || numbers->empty()) {
            out.problems.push_back(LineProblem(line + 1, "not a definition"));
            continue;
        }
        bool inRange = true;
        // These bounds also keep LargestLength within int: 256 * 65535 + 65535 is 16777215.
        for (int v : *numbers)
            inRange = inRange && v >= -kLargest && v <= kLargest;
        if (!inRange) {
            out.problems.push_back(LineProblem(line + 1, "number out of range"));
            continue;
        }
        const int n = (*numbers)[0];
        if (n < 0 || n > 3) {
            out.problems.push_back(LineProblem(line + 1, "node count outside 0-3"));
            continue;
        }
        // For n = 2 the list needs 9 numbers, with the node code at index 5. The accessors index
        // without a check, so this test must come before NodeCode. Surplus numbers are cut off
        // below.
        if (numbers->size() < static_cast<std::size_t>(2 * n + 5)) {
            out.problems.push_back(LineProblem(line + 1, "definition line too short"));
            continue;
        }
        FunctionDefinition def;
        def.values.assign(numbers->begin(), numbers->begin() + 2 * n + 5);
        const int code = def.NodeCode();
        if (code < 0 || code > 255) {
            out.problems.push_back(LineProblem(line + 1, "node code outside 0-255"));
            continue;
        }
        if (line + 1 < lines.size()) def.name = std::string(lines[line + 1]);
        out.definitions.push_back(std::move(def));
        ++read;
    }
    // d counts the pairs visited and read those accepted, so rejected pairs alone do not cause
    // this message. Four lines for 3 declared pairs stop at d = 2.
    if (d < declared)
        out.problems.push_back("file ends after " + std::to_string(read) + " of " +
                               std::to_string(declared) + " definitions");
    return out;
}

void AppendNumber(std::string &out, int n) {
    out += n < 0 ? '-' : ' ';
    out += std::to_string(n < 0 ? -static_cast<long>(n) : n);
    out += ' ';
}

} // namespace

std::string FunctionDefinition::ShortName() const {
    std::string s = name.substr(0, 4);
    s.resize(4, ' ');
    return s;
}

namespace {

// Lines 1 .. `count` (at most 6), one number each: the model class, C, I, R,
// H and the definition count.  Returns the definition count.
int ReadHead(const std::vector<std::string_view> &lines, std::size_t count, EnvironmentRead &out) {
    EnvironmentFile &env = out.environment;
    int *const heads[] = {&env.modelClass, &env.ranges.coils, &env.ranges.inputs,
                          &env.ranges.inputRegisters, &env.ranges.holdingRegisters};
    // Stays 0 when the sixth line is not asked for or is unusable, and then no definitions are
    // read.
    int declared = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= lines.size()) {
            out.problems.push_back(LineProblem(i + 1, "missing"));
            continue;
        }
        const auto numbers = NumbersOf(lines[i]);
        // The quantities are controller words, written as signed numbers: a
        // negative one is the word above 32767 that it stands for.
        const bool quantity = i >= 1 && i <= 4;
        const int lowest = quantity ? -32768 : 0;
        if (!numbers || numbers->size() != 1 || (*numbers)[0] < lowest ||
            (*numbers)[0] > kLargest) {
            out.problems.push_back(LineProblem(i + 1, "not a number"));
            continue;
        }
        // -25536 becomes 40000 and -1 becomes 65535, so a stored quantity lies in 0 to 65535.
        const int value = (*numbers)[0];
        (i < 5 ? *heads[i] : declared) = value < 0 ? value + 65536 : value;
    }
    return declared;
}

} // namespace

EnvironmentRead ParseEnvironment(std::string_view text) {
    EnvironmentRead out;
    const auto lines = SplitLines(text);
    const int declared = ReadHead(lines, 6, out);
    const DefinitionsRead defs = ReadDefinitions(lines, 6, declared);
    // Codes can share an index (1 and 29 both give 8), and copying in text order lets the later
    // one win. A definition with n = 0 is stored too.
    for (const FunctionDefinition &def : defs.definitions)
        out.environment.functions[FunctionIndex(def.NodeCode())] = def;
    out.problems.insert(out.problems.end(), defs.problems.begin(), defs.problems.end());
    return out;
}

EnvironmentRead ParseEnvironmentSizes(std::string_view text) {
    EnvironmentRead out;
    ReadHead(SplitLines(text), 5, out);
    return out;
}

DefinitionsRead ParseDefinitions(std::string_view text, int count) {
    return ReadDefinitions(SplitLines(text), 0, count);
}

std::string FormatEnvironment(const EnvironmentFile &env) {
    std::string out;
    auto numberLine = [&](int n) {
        AppendNumber(out, n);
        out += "\r\n";
    };
    numberLine(env.modelClass);
    numberLine(env.ranges.coils);
    numberLine(env.ranges.inputs);
    numberLine(env.ranges.inputRegisters);
    numberLine(env.ranges.holdingRegisters);
    // The count precedes the definitions in the text, so it needs its own pass, with the same test
    // for non-empty values that the writing uses.
    int count = 0;
    for (const auto &f : env.functions)
        count += f.values.empty() ? 0 : 1;
    numberLine(count);
    // Keeps a function from being written twice when order lists it more than once or the index
    // pass below meets it again.
    std::array<bool, kFunctionCount> written{};
    auto definition = [&](int index) {
        const FunctionDefinition &f = env.functions[index];
        if (f.values.empty() || written[index]) return;
        written[index] = true;
        for (int v : f.values)
            AppendNumber(out, v);
        out += "\r\n";
        out += f.name;
        out += "\r\n";
    };
    for (int index : env.order)
        if (index >= 0 && index < kFunctionCount) definition(index);
    for (int index = 0; index < kFunctionCount; ++index)
        definition(index);
    return out;
}

// Erasing the index before appending it leaves it in order just once. The definition must carry
// its full list, because NodeCode reads the values unchecked.
void EnvironmentFile::Define(const FunctionDefinition &def) {
    const int index = FunctionIndex(def.NodeCode());
    functions[index] = def;
    std::erase(order, index);
    order.push_back(index);
}

std::optional<EnvironmentRead> ReadEnvironment(plat::FileSystem &files, std::string_view name) {
    // An empty file differs from an absent one: it parses to the defaults, with a "missing"
    // problem for each of the six head lines.
    if (!files.Exists(name)) return std::nullopt;
    const std::vector<uint8_t> bytes = files.ReadAll(name);
    return ParseEnvironment(
        std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

void WriteEnvironment(plat::FileSystem &files, std::string_view name, const EnvironmentFile &env) {
    const std::string text = FormatEnvironment(env);
    files.WriteAll(name, std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
}

} // namespace ladder
