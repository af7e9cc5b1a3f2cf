"""Finds things on a screenshot of the game window (1280 x 720).

welcome-option: prints "x y" of the welcome message's option: the lowest line of text inside
    the message panel, drawn in the options' grey (200, 200, 200) rather than the message's white.
first-download: succeeds when the first row of the file panel shows an icon.
"""
import sys

from PIL import Image


def welcome_option(img):
    px = img.load()
    lit = lambda x, y: px[x, y][0] > 120
    for bottom in range(539, 190, -1):
        if any(lit(x, bottom) for x in range(330, 960)):
            break
    else:
        return None
    line = [(x, y) for y in range(bottom - 12, bottom + 1) for x in range(330, 960) if lit(x, y)]
    if not line or max(px[x, y][0] for x, y in line) > 210:
        return None  # the lowest line is the white message: no option
    x, _ = min(line)
    return x + 3, bottom - 6


def first_download(img):
    px = img.load()
    grey = (100, 100, 100)
    # The file panel starts at x 640; a row's icon lies at x 10 in it, under the header line.
    changed = sum(1 for y in range(18, 60) for x in range(650, 678) if px[x, y][:3] != grey)
    return changed > 50


def main():
    what, path = sys.argv[1], sys.argv[2]
    img = Image.open(path).convert("RGB")
    if what == "welcome-option":
        found = welcome_option(img)
        if found is None:
            sys.exit(1)
        print(found[0], found[1])
    elif what == "first-download":
        sys.exit(0 if first_download(img) else 1)
    else:
        sys.exit(2)


main()
