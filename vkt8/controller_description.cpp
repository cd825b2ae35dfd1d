/*
 * Maps typed references to the controller's internal numbers and back, and reads the extended
 * memory size and the element descriptors from raw words and bytes. The conversions rely on the
 * counts and bases that From stores, so Renumber has to run after a count in the description
 * changes and before a reference is converted.
 */
#include "vkt8/controller_description.h"

#include "platform/text.h"

namespace vkt8 {

namespace {

// Rounds n / 16 to the nearest whole number, a half to the even neighbour.
int NearestSixteenth(int n) {
    int whole = n / 16, rest = n % 16;
    // 24 is one and a half sixteens and goes up to 2, while 40, two and a half, stays at 2.
    if (rest > 8 || (rest == 8 && whole % 2 == 1)) ++whole;
    return whole;
}

int UpToSixteen(int n) {
    return (n + 15) / 16 * 16;
}

} // namespace

ReferenceNumbering ReferenceNumbering::From(int coils, int inputs, int inputRegisters,
                                            int holdingRegisters) {
    ReferenceNumbering r{coils, inputs, inputRegisters, holdingRegisters, 0, 0};
    // Sixteen discretes take one register number: 256 coils and 256 inputs give 512 / 16 = 32, and
    // 16 input registers then put the holding registers at 48.
    r.registerBase = UpToSixteen(NearestSixteenth(coils + inputs));
    r.holdingRegisterBase = UpToSixteen(r.registerBase + inputRegisters);
    return r;
}

std::optional<uint16_t> ReferenceNumbering::Internal(int referenceClass, int number) const {
    int count = 0, base = 0;
    switch (referenceClass) {
    case 0:
        count = coils;
        break;
    case 1:
        count = inputs, base = coils;
        break;
    case 3:
        count = inputRegisters, base = registerBase;
        break;
    case 4:
        count = holdingRegisters, base = holdingRegisterBase;
        break;
    default:
        return std::nullopt;
    }
    // Number 1 is the first of its class; the last test keeps the sum within 16 bits before it is
    // narrowed.
    if (number < 1 || number > count || base + number - 1 > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(base + number - 1);
}

std::optional<ReferenceNumbering::External>
ReferenceNumbering::DiscreteOf(uint16_t internal) const {
    int n = internal;
    if (n < coils) return External{0, n + 1};
    if (n < coils + inputs) return External{1, n - coils + 1};
    return std::nullopt;
}

std::optional<ReferenceNumbering::External>
ReferenceNumbering::RegisterOf(uint16_t internal) const {
    int n = internal;
    if (n >= registerBase && n < registerBase + inputRegisters)
        return External{3, n - registerBase + 1};
    // Numbers in the gap that rounding up can leave between the two register classes belong to
    // neither.
    if (n >= holdingRegisterBase && n < holdingRegisterBase + holdingRegisters)
        return External{4, n - holdingRegisterBase + 1};
    return std::nullopt;
}

std::string ReferenceNumbering::DisplayDiscrete(uint16_t internal) const {
    std::optional<External> e = DiscreteOf(internal);
    // A number of 10000 would spill into the class digit: 4 * 10000 + 10000 reads 50000.
    return e && e->number <= 9999 ? plat::ZeroPadded(e->referenceClass * 10000 + e->number, 5)
                                  : "?????";
}

std::string ReferenceNumbering::DisplayRegister(uint16_t internal) const {
    std::optional<External> e = RegisterOf(internal);
    return e && e->number <= 9999 ? plat::ZeroPadded(e->referenceClass * 10000 + e->number, 5)
                                  : "?????";
}

ExtendedMemory ExtendedMemory::From(uint16_t word171, uint16_t word172) {
    long files = long{word171 & 0xFF} - 1;
    long size = files * 10000 + word172;
    ExtendedMemory m;
    // Words 2 and 6383 give 1 * 10000 + 6383 = 16383, whose successor is 16384: two files, the
    // second ending at record 6382.
    if (size <= 0 || (size + 1) % 16384 != 0) return m;
    m.size = size;
    m.files = static_cast<int>(size / 10000 + 1);
    return m;
}

long ExtendedMemory::LastRecord(int file) const {
    if (file < 1 || file > files) return -1;
    return file < files ? 9999 : size - long{files - 1} * 10000 - 1;
}

std::optional<ElementDescriptor> ElementDescriptor::FromBytes(const uint8_t *sixteen) {
    ElementDescriptor d;
    for (size_t i = 0; i < d.bytes.size(); ++i)
        d.bytes[i] = sixteen[i];
    if (d.NodeCount() < 1 || d.NodeCount() > 3) return std::nullopt;
    return d;
}

std::string ElementDescriptor::Name() const {
    // For three nodes the name sits at bytes 11 to 14, still inside the 16.
    size_t at = 5 + 2 * static_cast<size_t>(NodeCount());
    return std::string(reinterpret_cast<const char *>(bytes.data()) + at, 4);
}

void ControllerDescription::Renumber() {
    numbering =
        ReferenceNumbering::From(coilCount, inputCount, inputRegisterCount, holdingRegisterCount);
}

} // namespace vkt8
