// USELIST: the reference-use listing.  From the project's environment and its
// cross-reference files it prints, on the list device, a map of every coil,
// input, input register and holding register with "x" for a reference the
// ladder logic uses and "o" for a free one.  A line-mode program: it asks for
// the project name itself and simply ends when done.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace plat {
struct Platform;
class ListDevice;
} // namespace plat

namespace uselist {

// One bit per reference index: discrete index d is bit d AND 15 of word
// d / 16, register index g bit g AND 15 of word 1024 + g / 16; bit position
// 0 is the most significant (32768).  The map holds 2049 words, more when
// the register space of the environment reaches further.
class UsedMap {
public:
    static constexpr int kDiscreteWords = 1024;
    static constexpr int kDiscreteIndexes = 16 * kDiscreteWords;

    // Room for register indexes 0 .. registerEnd - 1.
    explicit UsedMap(int registerEnd);

    // Indexes outside the map are neither marked nor used.
    void MarkDiscrete(int d);
    void MarkRegister(int g);
    bool Discrete(int d) const;
    bool Register(int g) const;
    const std::vector<uint16_t> &Words() const { return words_; }

private:
    void Mark(long bit);
    bool Bit(long bit) const;
    std::vector<uint16_t> words_;
};

// One listing of a reference type (0, 1, 3 or 4) of `size` references, with
// used(i) telling whether reference i (from 1) is used: page headings before
// references 1, 5001, ..., and a line for every 100 references.
void PrintListing(plat::ListDevice &out, int type, int size, const std::function<bool(int)> &used);

void RunUselist(plat::Platform &p);

} // namespace uselist
