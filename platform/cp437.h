// CP437, the character set of the suite's screens and files.
//
// Screen texts are written in the source as readable glyphs and converted to
// CP437 bytes at compile time:  "╔═╡ Help Screen ╞"_cp  is a std::string_view
// over the CP437 bytes.  A glyph with no CP437 code does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Unicode code point of every CP437 byte.  0x00 is a space; 0x01-0x1F and 0x7F
// are the glyphs the display shows for those bytes.
inline constexpr std::array<char32_t, 256> kCp437ToUnicode = {
    U' ',      U'☺', U'☻',  U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○',  U'◙', U'♂', U'♀', U'♪', U'♫',
    U'☼',      U'►', U'◄',  U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑',  U'↓', U'→', U'←', U'∟', U'↔',
    U'▲',      U'▼', U' ',  U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',',
    U'-',      U'.', U'/',  U'0', U'1', U'2', U'3', U'4', U'5', U'6',  U'7', U'8', U'9', U':', U';',
    U'<',      U'=', U'>',  U'?', U'@', U'A', U'B', U'C', U'D', U'E',  U'F', U'G', U'H', U'I', U'J',
    U'K',      U'L', U'M',  U'N', U'O', U'P', U'Q', U'R', U'S', U'T',  U'U', U'V', U'W', U'X', U'Y',
    U'Z',      U'[', U'\\', U']', U'^', U'_', U'`', U'a', U'b', U'c',  U'd', U'e', U'f', U'g', U'h',
    U'i',      U'j', U'k',  U'l', U'm', U'n', U'o', U'p', U'q', U'r',  U's', U't', U'u', U'v', U'w',
    U'x',      U'y', U'z',  U'{', U'|', U'}', U'~', U'⌂', U'Ç', U'ü',  U'é', U'â', U'ä', U'à', U'å',
    U'ç',      U'ê', U'ë',  U'è', U'ï', U'î', U'ì', U'Ä', U'Å', U'É',  U'æ', U'Æ', U'ô', U'ö', U'ò',
    U'û',      U'ù', U'ÿ',  U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',  U'á', U'í', U'ó', U'ú', U'ñ',
    U'Ñ',      U'ª', U'º',  U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«',  U'»', U'░', U'▒', U'▓', U'│',
    U'┤',      U'╡', U'╢',  U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜',  U'╛', U'┐', U'└', U'┴', U'┬',
    U'├',      U'─', U'┼',  U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠',  U'═', U'╬', U'╧', U'╨', U'╤',
    U'╥',      U'╙', U'╘',  U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█',  U'▄', U'▌', U'▐', U'▀', U'α',
    U'ß',      U'Γ', U'π',  U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω',  U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡',      U'±', U'≥',  U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙',  U'·', U'√', U'ⁿ', U'²', U'■',
    U'\u00A0',
};

// The CP437 byte of a code point, or -1 when there is none.  ASCII maps to
// itself (control characters included); β is taken as ß, as keyboards send it.
constexpr int UnicodeToCp437(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    if (u == U'β') return 0xE1;
    for (int i = 0; i < 256; ++i)
        if (kCp437ToUnicode[i] == u && (i < 0x20 ? i != 0 : true)) return i;
    return -1;
}

namespace detail {

// Decodes one UTF-8 sequence at s[i]; returns the code point and advances i.
// A malformed sequence yields U+FFFD and advances by one byte.
constexpr char32_t DecodeUtf8(std::string_view s, std::size_t &i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = b0 < 0x80           ? 1
              : (b0 >> 5) == 0x6  ? 2
              : (b0 >> 4) == 0xE  ? 3
              : (b0 >> 3) == 0x1E ? 4
                                  : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t u = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        u = (u << 6) | (b & 0x3F);
    }
    i += len;
    return u;
}

template <std::size_t N> struct Cp437Bytes {
    char bytes[N + 1]{};
    std::size_t size = 0;
};

template <char... Utf8> consteval auto ConvertLiteral() {
    constexpr char text[] = {Utf8..., '\0'};
    Cp437Bytes<sizeof...(Utf8)> out;
    const std::string_view in(text, sizeof...(Utf8));
    for (std::size_t i = 0; i < in.size();) {
        const int c = UnicodeToCp437(DecodeUtf8(in, i));
        if (c < 0) throw "glyph has no CP437 code";
        out.bytes[out.size++] = static_cast<char>(c);
    }
    return out;
}

template <char... Utf8> inline constexpr auto kCp437Literal = ConvertLiteral<Utf8...>();

} // namespace detail

// Runtime conversions (terminal output, file names, keyboard input).
std::string Cp437ToUtf8(std::string_view cp437);
std::string Utf8ToCp437(std::string_view utf8); // code points without a CP437 byte are dropped
void AppendUtf8(std::string &out, char32_t u);

inline namespace literals {
// The character-pack form of a string literal operator: both compilers of the
// build accept it, and it keeps each converted text in one static array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#ifdef __clang__
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif
template <typename Char, Char... Utf8> constexpr std::string_view operator""_cp() {
    static_assert(sizeof(Char) == 1, "_cp takes a narrow (UTF-8) string literal");
    constexpr const auto &text = detail::kCp437Literal<static_cast<char>(Utf8)...>;
    return {text.bytes, text.size};
}
#pragma GCC diagnostic pop
} // namespace literals

} // namespace plat
