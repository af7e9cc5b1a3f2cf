#!/usr/bin/python3
"""Draws every picture that Korvelin loads from res/ and writes them there as PNG files.

Regenerate them from the repository root with:

    python3 tools/drawPictures.py

It needs Debian's python3-pil (Pillow). Everything is drawn from shapes, gradients and the
DejaVu font; nothing random is used, so running it again gives the same files.

The game places these pictures at their natural size and lays itself out from their sizes,
so every size and offset below matters: the file and folder icons set the row height and
the indentation, the permission editor's arrows and OK button are hit where their boxes
lie over the table, and the firewall background must have a cell behind each port slot.
"""

import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFont

# Shapes are drawn this many times larger and scaled down, which smooths their edges.
SCALE = 4

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
RES = os.path.join(ROOT, "res")
FONT = os.path.join(RES, "font.ttf")
BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

OUTLINE = (45, 50, 62, 255)
WHITE = (255, 255, 255, 255)


def font(size, bold=False):
    """The game's font at a pixel size; the bold cut when the system has it."""
    if bold and os.path.exists(BOLD_FONT):
        return ImageFont.truetype(BOLD_FONT, size)
    return ImageFont.truetype(FONT, size)


class Sketch:
    """A transparent picture of w x h pixels, drawn at SCALE times its size.

    Coordinates are given in final pixels and may be fractional; a box (x0, y0, x1, y1)
    covers the pixels from x0 to x1 and from y0 to y1, edges as on a ruler. A fill is a
    colour or a pair (top colour, bottom colour) for a vertical gradient over the shape.
    """

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.image = Image.new("RGBA", (width * SCALE, height * SCALE), (0, 0, 0, 0))

    def _box(self, box):
        x0, y0, x1, y1 = box
        return [x0 * SCALE, y0 * SCALE, x1 * SCALE - 1, y1 * SCALE - 1]

    @staticmethod
    def _points(points):
        return [(x * SCALE, y * SCALE) for x, y in points]

    def _source(self, fill, mask):
        size = self.image.size
        if not isinstance(fill[0], tuple):
            return Image.new("RGBA", size, fill)
        top, bottom = fill
        box = mask.getbbox() or (0, 0, size[0], size[1])
        ramp = Image.linear_gradient("L").resize((box[2] - box[0], box[3] - box[1]))
        band = Image.composite(Image.new("RGBA", ramp.size, bottom),
                               Image.new("RGBA", ramp.size, top), ramp)
        source = Image.new("RGBA", size, top)
        source.paste(band, box[:2])
        return source

    def _paint(self, drawMask, fill):
        """Fills the shape that drawMask draws (in white on a mask) and lays it on top."""
        mask = Image.new("L", self.image.size, 0)
        drawMask(ImageDraw.Draw(mask))
        layer = self._source(fill, mask)
        layer.putalpha(ImageChops.multiply(layer.getchannel("A"), mask))
        self.image.alpha_composite(layer)

    def rect(self, box, fill, radius=0.0, outline=None, width=1.0):
        """A rectangle, rounded when radius > 0, with an outline of the given width inside."""
        if outline is not None:
            self._paint(lambda d: d.rounded_rectangle(self._box(box), radius * SCALE, fill=255),
                        outline)
            x0, y0, x1, y1 = box
            box = (x0 + width, y0 + width, x1 - width, y1 - width)
            radius = max(0.0, radius - width)
        self._paint(lambda d: d.rounded_rectangle(self._box(box), radius * SCALE, fill=255), fill)

    def ellipse(self, box, fill, outline=None, width=1.0):
        if outline is not None:
            self._paint(lambda d: d.ellipse(self._box(box), fill=255), outline)
            x0, y0, x1, y1 = box
            box = (x0 + width, y0 + width, x1 - width, y1 - width)
        self._paint(lambda d: d.ellipse(self._box(box), fill=255), fill)

    def polygon(self, points, fill, outline=None, width=1.0):
        """A filled polygon; its outline is stroked along the edges with rounded corners."""
        self._paint(lambda d: d.polygon(self._points(points), fill=255), fill)
        if outline is not None:
            self.line(list(points) + [points[0], points[1]], outline, width)

    def line(self, points, fill, width):
        """A polyline with rounded joints and ends."""
        scaled = self._points(points)
        radius = width * SCALE / 2

        def drawMask(d):
            d.line(scaled, fill=255, width=round(width * SCALE), joint="curve")
            for x, y in (scaled[0], scaled[-1]):
                d.ellipse([x - radius, y - radius, x + radius, y + radius], fill=255)

        self._paint(drawMask, fill)

    def arc(self, box, start, end, fill, width):
        """Part of an ellipse's rim, angles in degrees clockwise from three o'clock."""
        self._paint(lambda d: d.arc(self._box(box), start, end, fill=255,
                                    width=round(width * SCALE)), fill)

    def finish(self):
        return self.image.resize((self.width, self.height), Image.LANCZOS)


def drawText(image, x, y, text, size, fill, bold=False, anchor="la"):
    """Lays text over a finished picture, where the font's hinting keeps it sharp."""
    coverage = Image.new("L", image.size, 0)
    ImageDraw.Draw(coverage).text((x, y), text, font=font(size, bold), fill=255, anchor=anchor)
    layer = Image.new("RGBA", image.size, fill)
    layer.putalpha(ImageChops.multiply(coverage, Image.new("L", image.size, fill[3])))
    image.alpha_composite(layer)


def gearPoints(cx, cy, outer, inner, teeth):
    """The outline of a gear wheel: teeth of width about half the pitch, flat tops."""
    points = []
    pitch = 2 * math.pi / teeth
    for k in range(teeth):
        a = k * pitch
        for angle, radius in ((a - 0.30 * pitch, inner), (a - 0.17 * pitch, outer),
                              (a + 0.17 * pitch, outer), (a + 0.30 * pitch, inner)):
            points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return points


def hillPoints(x0, x1, base, peakX, height, spread):
    """A rounded hill standing on the line y = base between x0 and x1."""
    points = [(x0, base)]
    steps = 24
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / steps
        points.append((x, base - height * math.exp(-((x - peakX) / spread) ** 2)))
    points.append((x1, base))
    return points


# --- File type icons: 28 x 28, the file panel's row height and half its text indent ----------

ICON = 28


def drawTextFile():
    s = Sketch(ICON, ICON)
    page = [(5, 2), (17.5, 2), (23.5, 8), (23.5, 26), (5, 26)]
    s.polygon(page, ((255, 255, 255, 255), (226, 231, 238, 255)), OUTLINE, 1.3)
    s.polygon([(17.5, 2), (17.5, 8), (23.5, 8)], (196, 204, 216, 255), OUTLINE, 1.1)
    for y, right in ((11, 20.5), (14.5, 20.5), (18, 20.5), (21.5, 15.5)):
        s.rect((8, y, right, y + 1.6), (70, 100, 160, 255), radius=0.6)
    return s.finish()


def drawExecutable():
    s = Sketch(ICON, ICON)
    s.rect((1.5, 3, 26.5, 25), (238, 242, 248, 255), radius=2.5, outline=OUTLINE, width=1.3)
    s.rect((2.8, 4.3, 25.2, 9), ((90, 150, 235, 255), (45, 95, 190, 255)), radius=1.3)
    for x in (19.5, 22.3):
        s.rect((x, 5.6, x + 1.8, 7.4), (235, 240, 250, 255), radius=0.4)
    s.polygon(gearPoints(14, 17, 6.6, 4.6, 8), ((150, 160, 175, 255), (90, 100, 118, 255)),
              (50, 56, 70, 255), 0.9)
    s.ellipse((11.9, 14.9, 16.1, 19.1), (238, 242, 248, 255), outline=(50, 56, 70, 255), width=0.8)
    return s.finish()


def drawPictureFile():
    s = Sketch(ICON, ICON)
    s.rect((1.5, 4, 26.5, 24), ((176, 124, 70, 255), (128, 84, 42, 255)), radius=1.8,
           outline=(80, 50, 22, 255), width=1.2)
    s.rect((4.2, 6.7, 23.8, 21.3), ((110, 170, 240, 255), (205, 232, 255, 255)))
    s.ellipse((16, 8.3, 21, 13.3), (255, 214, 60, 255), outline=(235, 150, 20, 255), width=0.7)
    s.polygon(hillPoints(4.2, 23.8, 21.3, 9.5, 8.5, 6.5), (60, 150, 70, 255))
    s.polygon(hillPoints(4.2, 23.8, 21.3, 19, 5.5, 6), (110, 195, 85, 255))
    return s.finish()


def drawVideo():
    s = Sketch(ICON, ICON)
    s.rect((2.5, 2.5, 25.5, 25.5), ((60, 62, 72, 255), (28, 30, 36, 255)), radius=2.2,
           outline=(15, 15, 20, 255), width=1.0)
    for y in (4.5, 9, 13.5, 18, 22.5):
        for x in (4.3, 21.7):
            s.rect((x, y - 0.1, x + 2, y + 1.9), (225, 228, 235, 255), radius=0.5)
    s.rect((8, 4, 20, 24), ((95, 135, 205, 255), (55, 85, 150, 255)), radius=1.0)
    s.polygon([(11.2, 9), (18.8, 14), (11.2, 19)], WHITE, (255, 255, 255, 255), 1.2)
    return s.finish()


# --- Folder tree: folders of the same 28 x 28, and the compression mark laid over them -------

FOLDER_EDGE = (125, 82, 12, 255)
FOLDER_BACK = ((236, 178, 54, 255), (206, 146, 30, 255))
FOLDER_FRONT = ((255, 222, 110, 255), (242, 182, 52, 255))


def folderBack(s):
    s.polygon([(2, 5), (10, 5), (12.5, 7.8), (24.6, 7.8), (24.6, 24.5), (2, 24.5)],
              FOLDER_BACK, FOLDER_EDGE, 1.2)


def drawFolder():
    s = Sketch(ICON, ICON)
    folderBack(s)
    s.rect((1.4, 10, 25.2, 25), FOLDER_FRONT, radius=1.4, outline=FOLDER_EDGE, width=1.2)
    return s.finish()


def drawFolderOpen():
    s = Sketch(ICON, ICON)
    folderBack(s)
    s.polygon([(4.5, 9.5), (18, 9.5), (21.5, 13), (21.5, 20), (4.5, 20)], (250, 250, 250, 255),
              (150, 150, 150, 255), 0.8)
    for y in (12.5, 15):
        s.rect((7, y, 18, y + 0.9), (150, 165, 190, 255))
    s.polygon([(6, 13), (25.4, 13), (22, 24.5), (1.8, 24.5)], FOLDER_FRONT, FOLDER_EDGE, 1.2)
    return s.finish()


def drawZipMark():
    """A zipper down the lower right of the folder's front; the rest stays see-through."""
    s = Sketch(ICON, ICON)
    s.rect((15.8, 12.5, 22.6, 26.2), (45, 48, 56, 255), radius=1.2)
    for i, y in enumerate(range(14, 26, 2)):
        x = 16.5 if i % 2 == 0 else 19.2
        s.rect((x, y, x + 2.7, y + 1.3), (228, 231, 238, 255), radius=0.3)
    s.rect((16.2, 8.6, 22.2, 15.8), ((245, 246, 250, 255), (150, 156, 170, 255)), radius=1.6,
           outline=(35, 37, 45, 255), width=1.0)
    s.rect((18.3, 11.6, 20.1, 13.6), (35, 37, 45, 255), radius=0.6)
    return s.finish()


# --- Scroll marks: 22 x 22, white on a dark disc so they show on either panel colour ---------

ARROW = 22


def drawScrollArrow(up):
    s = Sketch(ARROW, ARROW)
    s.ellipse((1, 1, 21, 21), (28, 30, 36, 215), outline=(235, 235, 240, 255), width=1.2)
    if up:
        tip = [(6, 13.8), (11, 7), (16, 13.8)]
    else:
        tip = [(6, 8.2), (11, 15), (16, 8.2)]
    s.polygon(tip, WHITE, WHITE, 1.6)
    return s.finish()


# --- Permission editor: the table and its buttons --------------------------------------------

TABLE_W, TABLE_H = 600, 384
# Horizontal middles of the three digits, which the game sets 85 points tall (a glyph about
# 54 px wide) from x 105, 238 and 370; the columns and the digit cells are centred on them.
DIGIT_MIDDLES = (132, 265, 397)
COLUMN_EDGES = (66, 198, 331, 463)
DIGIT_CELL = (116, 236)            # top and bottom of the cell behind each digit
HEADER = (5, 29)                   # the row with the column names, above the up arrows
COLUMN_NAMES = ("Vlastník", "Skupina", "Ostatní")

BUTTON_W, BUTTON_H = 100, 62
# The arrows are placed 30 to 33 px left of their digit, so their point sits at x 58.
ARROW_MIDDLE = 58
OK_W, OK_H = 100, 56


def drawPermissionTable():
    s = Sketch(TABLE_W, TABLE_H)
    s.rect((0, 0, TABLE_W, TABLE_H), ((242, 245, 249, 255), (218, 224, 233, 255)), radius=14,
           outline=OUTLINE, width=3)
    left, right = COLUMN_EDGES[0], COLUMN_EDGES[-1]
    s.rect((left, HEADER[0], right, TABLE_H - 10), (232, 236, 243, 255), radius=6,
           outline=(90, 96, 110, 255), width=2)
    s.rect((left, HEADER[0], right, HEADER[1]), ((82, 104, 145, 255), (55, 74, 110, 255)),
           radius=6)
    s.rect((left, HEADER[1] - 6, right, HEADER[1]), (55, 74, 110, 255))
    for x in COLUMN_EDGES[1:-1]:
        s.rect((x - 1, HEADER[0], x + 1, TABLE_H - 10), (90, 96, 110, 255))
    for middle in DIGIT_MIDDLES:
        s.rect((middle - 46, DIGIT_CELL[0], middle + 46, DIGIT_CELL[1]), WHITE, radius=8,
               outline=(60, 66, 78, 255), width=2)
    image = s.finish()
    for middle, name in zip(DIGIT_MIDDLES, COLUMN_NAMES):
        drawText(image, middle, (HEADER[0] + HEADER[1]) / 2, name, 16, WHITE, bold=True,
                 anchor="mm")
    return image


def drawPermissionArrow(up):
    s = Sketch(BUTTON_W, BUTTON_H)
    half = 38
    if up:
        points = [(ARROW_MIDDLE, 5), (ARROW_MIDDLE + half, 56), (ARROW_MIDDLE - half, 56)]
        fill = ((120, 180, 245, 255), (40, 100, 200, 255))
    else:
        points = [(ARROW_MIDDLE - half, 6), (ARROW_MIDDLE + half, 6), (ARROW_MIDDLE, 57)]
        fill = ((40, 100, 200, 255), (120, 180, 245, 255))
    s.polygon(points, fill, (25, 50, 110, 255), 2.6)
    return s.finish()


def drawPermissionOk():
    s = Sketch(OK_W, OK_H)
    s.rect((0.5, 0.5, OK_W - 0.5, OK_H - 0.5), ((110, 205, 105, 255), (40, 140, 55, 255)),
           radius=11, outline=(20, 80, 28, 255), width=2)
    s.rect((5, 3.5, OK_W - 5, 20), ((255, 255, 255, 90), (255, 255, 255, 0)), radius=8)
    image = s.finish()
    drawText(image, OK_W / 2 + 1, OK_H / 2 + 1, "OK", 28, (20, 70, 25, 200), bold=True,
             anchor="mm")
    drawText(image, OK_W / 2, OK_H / 2, "OK", 28, WHITE, bold=True, anchor="mm")
    return image


# --- Firewall window -------------------------------------------------------------------------

FIREWALL_W, FIREWALL_H = 790, 290
# The game puts port icons at (80 + 150 c, 100 + 100 r) for five columns and two rows, their
# labels from y 132 + 100 r, and a 25-point black hint at y 30 over a light strip.
PORT_COLUMNS, PORT_ROWS = 5, 2
HINT_STRIP = 78
PORT = 30
CLOSE = 32


def drawFirewall():
    s = Sketch(FIREWALL_W, FIREWALL_H)
    s.rect((0, 0, FIREWALL_W, FIREWALL_H), OUTLINE, radius=12)
    s.rect((3, 3, FIREWALL_W - 3, FIREWALL_H - 3), ((58, 68, 90, 255), (38, 45, 60, 255)),
           radius=9)
    s.rect((3, 3, FIREWALL_W - 3, HINT_STRIP), ((247, 249, 252, 255), (218, 224, 234, 255)),
           radius=9)
    s.rect((3, HINT_STRIP - 10, FIREWALL_W - 3, HINT_STRIP), (218, 224, 234, 255))
    s.rect((3, HINT_STRIP, FIREWALL_W - 3, HINT_STRIP + 2), OUTLINE)
    for row in range(PORT_ROWS):
        for column in range(PORT_COLUMNS):
            middle = 80 + 150 * column + PORT / 2
            top = 100 + 100 * row
            s.rect((middle - 74, top - 14, middle + 74, top + 64),
                   ((78, 92, 118, 255), (64, 76, 100, 255)), radius=7,
                   outline=(135, 152, 182, 255), width=1.5)
    return s.finish()


def drawClose():
    s = Sketch(CLOSE, CLOSE)
    s.rect((1, 1, 31, 31), ((240, 90, 78, 255), (185, 32, 28, 255)), radius=6,
           outline=(105, 14, 10, 255), width=1.5)
    s.line([(10.5, 10.5), (21.5, 21.5)], WHITE, 3.6)
    s.line([(21.5, 10.5), (10.5, 21.5)], WHITE, 3.6)
    return s.finish()


def drawPadlock(opened):
    s = Sketch(PORT, PORT)
    lift = 5 if opened else 0
    steel, rim = (222, 226, 234, 255), (40, 44, 54, 255)
    box = (8, 4 - lift, 22, 18 - lift)
    s.arc(box, 180, 360, rim, 4.6)
    s.line([(9.15, 11 - lift), (9.15, 15)], rim, 4.6)
    s.line([(20.85, 11 - lift), (20.85, 15 - (7 if opened else 0))], rim, 4.6)
    s.arc((8.8, 4.8 - lift, 21.2, 17.2 - lift), 180, 360, steel, 2.4)
    s.line([(9.95, 11 - lift), (9.95, 15)], steel, 2.4)
    s.line([(20.05, 11 - lift), (20.05, 15 - (7 if opened else 0))], steel, 2.4)
    if opened:
        body, edge = ((120, 220, 110, 255), (35, 145, 55, 255)), (15, 80, 25, 255)
    else:
        body, edge = ((245, 100, 88, 255), (180, 30, 28, 255)), (95, 12, 10, 255)
    s.rect((4.5, 14, 25.5, 29), body, radius=3, outline=edge, width=1.3)
    s.ellipse((13, 17.6, 17, 21.6), edge)
    s.rect((14.1, 20, 15.9, 25.5), edge, radius=0.7)
    return s.finish()


PICTURES = (
    ("file.png", drawTextFile),
    ("exe.png", drawExecutable),
    ("img.png", drawPictureFile),
    ("vid.png", drawVideo),
    ("folder.png", drawFolder),
    ("folderOpen.png", drawFolderOpen),
    ("zip.png", drawZipMark),
    ("arrowUp.png", lambda: drawScrollArrow(True)),
    ("arrowDown.png", lambda: drawScrollArrow(False)),
    ("permissionTable.png", drawPermissionTable),
    ("permissionButtonUp.png", lambda: drawPermissionArrow(True)),
    ("permissionButtonDown.png", lambda: drawPermissionArrow(False)),
    ("permissionButtonOK.png", drawPermissionOk),
    ("firewall.png", drawFirewall),
    ("close.png", drawClose),
    ("openedPort.png", lambda: drawPadlock(True)),
    ("closedPort.png", lambda: drawPadlock(False)),
)


def main():
    for name, draw in PICTURES:
        image = draw()
        image.save(os.path.join(RES, name))
        print("%-26s %d x %d" % (name, image.width, image.height))


if __name__ == "__main__":
    main()
