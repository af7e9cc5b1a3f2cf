// The score file reader on arbitrary bytes: it must not crash, must not reserve memory that a
// stored length promises but the file does not hold, and must give what the format says.

#include <cstddef>
#include <cstdint>

#include "fuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzzsupport::scratchFile("results.bin");
    fuzzsupport::checkReader(path, fuzzsupport::Bytes(data, data + size));
    return 0;
}
