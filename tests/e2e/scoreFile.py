"""Seeds results.bin with one entry and checks it after a game, byte for byte.

The format: an 8-byte little-endian entry count, then per entry an 8-byte little-endian text
length, the text and one checksum byte (the text's byte sum modulo 256); every byte of the file
is stored inverted.
"""
import struct
import sys

# The entry the file starts with: every counter different, so it cannot pass for the new one.
SEEDED = "0,1,2,3,4,5,6,7,8,9\n"
# A game ended by Escape a few seconds in has counted nothing yet.
ENDED_AT_ONCE = "0,0,0,0,0,0,0,0,0,0\n"


def invert(data):
    return bytes(255 - b for b in data)


def field(value):
    return invert(struct.pack("<Q", value))


def entry(text):
    data = text.encode()
    return field(len(data)) + invert(data) + invert(bytes([sum(data) % 256]))


def describe(data):
    """The file as the format reads it, for the failure message."""
    if len(data) < 8:
        return f"{len(data)} bytes, no count"
    count = struct.unpack("<Q", invert(data[:8]))[0]
    texts, pos = [], 8
    while pos + 8 <= len(data) and len(texts) < min(count, 16):
        length = struct.unpack("<Q", invert(data[pos:pos + 8]))[0]
        if pos + 8 + length + 1 > len(data):
            break
        texts.append(invert(data[pos + 8:pos + 8 + length]).decode(errors="replace"))
        pos += 8 + length + 1
    return f"{len(data)} bytes, count {count}, texts {texts!r}, {len(data) - pos} bytes after them"


def check(path):
    expected = field(2) + entry(SEEDED) + entry(ENDED_AT_ONCE)
    with open(path, "rb") as f:
        data = f.read()
    if data == expected:
        return True
    at = next((i for i, (a, b) in enumerate(zip(data, expected)) if a != b), min(len(data), len(expected)))
    print(f"results.bin differs from the seeded entry followed by the game's record at byte {at}: "
          f"expected {expected[at:at + 8].hex(' ') or 'the end'}, found {data[at:at + 8].hex(' ') or 'the end'}")
    print(f"  expected: {describe(expected)}")
    print(f"  found:    {describe(data)}")
    return False


def main():
    if sys.argv[1] == "seed":
        with open(sys.argv[2], "wb") as f:
            f.write(field(1) + entry(SEEDED))
    elif sys.argv[1] == "check":
        sys.exit(0 if check(sys.argv[2]) else 1)
    else:
        sys.exit(f"unknown command {sys.argv[1]}")


if __name__ == "__main__":
    main()
