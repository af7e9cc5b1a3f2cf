// The conversions between UTF-8 and 16-bit units on arbitrary bytes: no crash on anything,
// and every text of characters from U+0000 to U+FFFF comes back exactly.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzSupport.h"
#include "utils.h"

namespace {

bool continuation(unsigned char c, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return c >= low && c <= high;
}

// Well-formed UTF-8 of characters up to U+FFFF: shortest forms only and no surrogates.
bool strictBmpUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t left = text.size() - i;
        if (lead < 0x80) {
            i += 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            if (left < 2 || !continuation(static_cast<unsigned char>(text[i + 1]))) {
                return false;
            }
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            // E0 would be overlong below A0; ED from A0 on starts a surrogate.
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
            if (left < 3 || !continuation(static_cast<unsigned char>(text[i + 1]), low, high) ||
                !continuation(static_cast<unsigned char>(text[i + 2]))) {
                return false;
            }
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::u16string wide;
    utf8toWStr(wide, input);
    std::string back;
    wstrToUtf8(back, wide);
    if (strictBmpUtf8(input) && back != input) {
        fuzzsupport::fail("valid UTF-8 did not survive the round trip");
    }

    // The other way round every unit comes back, the surrogate range included, since each
    // unit is written as a sequence of its own.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    std::string encoded;
    wstrToUtf8(encoded, units);
    std::u16string decoded;
    utf8toWStr(decoded, encoded);
    if (decoded != units) {
        fuzzsupport::fail("16-bit units did not survive the round trip");
    }
    return 0;
}
