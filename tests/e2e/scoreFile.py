"""Seeds and reads results.bin: a count, then length, text and checksum per entry, every byte inverted."""
import struct
import sys


def encode(entries):
    out = bytearray(struct.pack("<Q", len(entries)))
    for text in entries:
        data = text.encode()
        out += struct.pack("<Q", len(data)) + data + bytes([sum(data) % 256])
    return bytes(255 - b for b in out)


def count(path):
    with open(path, "rb") as f:
        head = f.read(8)
    return struct.unpack("<Q", bytes(255 - b for b in head))[0]


if sys.argv[1] == "seed":
    with open(sys.argv[2], "wb") as f:
        f.write(encode(["0,0,0,0,0,0,0,0,0,0\n"]))
elif sys.argv[1] == "count":
    print(count(sys.argv[2]))
