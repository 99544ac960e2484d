"""A small raster canvas for the circuit diagrams of the demo documents: lines, boxes, circles, a 5x7
pixel font for the few labels a diagram needs, and PNG output with zlib alone."""
import math
import struct
import zlib

FONT = {
    # 5 columns x 7 rows, '#' set.
    'A': ['.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'C': ['.###.', '#...#', '#....', '#....', '#....', '#...#', '.###.'],
    'E': ['#####', '#....', '#....', '####.', '#....', '#....', '#####'],
    'I': ['.###.', '..#..', '..#..', '..#..', '..#..', '..#..', '.###.'],
    'L': ['#....', '#....', '#....', '#....', '#....', '#....', '#####'],
    'M': ['#...#', '##.##', '#.#.#', '#.#.#', '#...#', '#...#', '#...#'],
    'N': ['#...#', '##..#', '#.#.#', '#..##', '#...#', '#...#', '#...#'],
    'P': ['####.', '#...#', '#...#', '####.', '#....', '#....', '#....'],
    'R': ['####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#'],
    'S': ['.####', '#....', '#....', '.###.', '....#', '....#', '####.'],
    'T': ['#####', '..#..', '..#..', '..#..', '..#..', '..#..', '..#..'],
    'U': ['#...#', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'V': ['#...#', '#...#', '#...#', '#...#', '#...#', '.#.#.', '..#..'],
    '0': ['.###.', '#...#', '#..##', '#.#.#', '##..#', '#...#', '.###.'],
    '1': ['..#..', '.##..', '..#..', '..#..', '..#..', '..#..', '.###.'],
    '2': ['.###.', '#...#', '....#', '...#.', '..#..', '.#...', '#####'],
    '3': ['####.', '....#', '....#', '.###.', '....#', '....#', '####.'],
    'm': ['.....', '.....', '##.#.', '#.#.#', '#.#.#', '#.#.#', '#.#.#'],
    'r': ['.....', '.....', '#.##.', '##..#', '#....', '#....', '#....'],
    't': ['.#...', '.#...', '####.', '.#...', '.#...', '.#..#', '..##.'],
    'u': ['.....', '.....', '#...#', '#...#', '#...#', '#..##', '.##.#'],
    '+': ['.....', '..#..', '..#..', '#####', '..#..', '..#..', '.....'],
    '-': ['.....', '.....', '.....', '#####', '.....', '.....', '.....'],
    ' ': ['.....'] * 7,
}

BLACK = (0, 0, 0)
BLUE = (20, 60, 170)
RED = (190, 30, 30)
GREY = (150, 150, 150)


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(b'\xff' * (width * height * 3))

    def dot(self, x, y, color=BLACK):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 3
            self.pixels[i:i + 3] = bytes(color)

    def fill(self, x0, y0, x1, y1, color=BLACK):
        for y in range(int(min(y0, y1)), int(max(y0, y1)) + 1):
            for x in range(int(min(x0, x1)), int(max(x0, x1)) + 1):
                self.dot(x, y, color)

    def line(self, x0, y0, x1, y1, width=2, color=BLACK):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for s in range(steps + 1):
            t = s / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            self.fill(x - width // 2, y - width // 2, x + (width - 1) // 2, y + (width - 1) // 2, color)

    def wire(self, *points, color=BLACK):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            self.line(ax, ay, bx, by, 2, color)

    def box(self, x0, y0, x1, y1, width=2, color=BLACK, fill=None):
        if fill:
            self.fill(x0, y0, x1, y1, fill)
        self.line(x0, y0, x1, y0, width, color)
        self.line(x1, y0, x1, y1, width, color)
        self.line(x1, y1, x0, y1, width, color)
        self.line(x0, y1, x0, y0, width, color)

    def circle(self, cx, cy, r, width=2, color=BLACK, fill=None):
        if fill:
            for y in range(-r, r + 1):
                for x in range(-r, r + 1):
                    if x * x + y * y <= r * r:
                        self.dot(cx + x, cy + y, fill)
        n = int(2 * math.pi * r) * 2
        for k in range(n):
            a = 2 * math.pi * k / n
            x, y = cx + r * math.cos(a), cy + r * math.sin(a)
            self.fill(x - width // 2, y - width // 2, x + (width - 1) // 2, y + (width - 1) // 2, color)

    def junction(self, x, y):
        self.circle(x, y, 3, 1, BLACK, BLACK)

    def text(self, x, y, s, scale=2, color=BLACK):
        for ch in s:
            glyph = FONT[ch]
            for row, bits in enumerate(glyph):
                for col, bit in enumerate(bits):
                    if bit == '#':
                        self.fill(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                                  y + row * scale + scale - 1, color)
            x += 6 * scale

    def arrow(self, x0, y0, x1, y1, color=RED):
        self.line(x0, y0, x1, y1, 2, color)
        a = math.atan2(y1 - y0, x1 - x0)
        for side in (-1, 1):
            b = a + math.pi + side * 0.45
            self.line(x1, y1, x1 + 10 * math.cos(b), y1 + 10 * math.sin(b), 2, color)

    # Symbols, each centred on (x, y); h = horizontal, v = vertical.
    def resistor(self, x, y, label=None, vertical=False):
        if vertical:
            self.box(x - 8, y - 22, x + 8, y + 22, fill=(255, 255, 255))
            if label:
                self.text(x + 14, y - 7, label)
        else:
            self.box(x - 22, y - 8, x + 22, y + 8, fill=(255, 255, 255))
            if label:
                self.text(x - 6 * len(label), y - 28, label)

    def battery(self, x, y, label=None, vertical=True):
        # The long thin plate is the positive pole.
        self.fill(x - 14, y - 12, x + 14, y - 8, (255, 255, 255)) if vertical else None
        if vertical:
            self.fill(x - 18, y - 8, x + 18, y - 7)
            self.fill(x - 9, y + 4, x + 9, y + 8)
            self.fill(x - 18, y - 6, x + 18, y + 3, (255, 255, 255))
            if label:
                self.text(x - 30 - 6 * len(label), y - 7, label)
        else:
            self.fill(x - 8, y - 18, x - 7, y + 18)
            self.fill(x + 4, y - 9, x + 8, y + 9)
            self.fill(x - 6, y - 18, x + 3, y + 18, (255, 255, 255))
            if label:
                self.text(x - 6, y - 40, label)

    def switch(self, x, y, label=None):
        self.fill(x - 20, y - 4, x + 20, y + 4, (255, 255, 255))
        self.circle(x - 18, y, 3, 1, BLACK, BLACK)
        self.circle(x + 18, y, 3, 1, BLACK, BLACK)
        self.line(x - 18, y, x + 16, y - 16)
        if label:
            self.text(x - 6, y - 36, label)

    def lamp(self, x, y, vertical=True):
        self.circle(x, y, 15, fill=(255, 255, 255))
        d = 10
        self.line(x - d, y - d, x + d, y + d)
        self.line(x - d, y + d, x + d, y - d)

    def meter(self, x, y, letter):
        self.circle(x, y, 15, fill=(255, 255, 255))
        self.text(x - 5, y - 7, letter)

    def ground(self, x, y):
        for i, half in enumerate((16, 10, 4)):
            self.line(x - half, y + i * 6, x + half, y + i * 6)

    def png(self):
        raw = b''.join(b'\x00' + bytes(self.pixels[y * self.width * 3:(y + 1) * self.width * 3])
                       for y in range(self.height))

        def chunk(kind, data):
            c = struct.pack('>I', len(data)) + kind + data
            return c + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
        # 96 dots per inch, as a screenshot pasted into a word processor would say.
        phys = struct.pack('>IIB', 3780, 3780, 1)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.width, self.height, 8, 2, 0, 0, 0))
                + chunk(b'pHYs', phys) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def loop(c, x0, y0, x1, y1):
    c.wire((x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0))


def source_with_internal_resistance():
    """E with its internal resistance r, feeding a load R; the current I."""
    c = Canvas(360, 220)
    loop(c, 60, 40, 300, 180)
    c.battery(60, 95, 'E')
    c.resistor(60, 150, 'r', vertical=True)
    c.resistor(300, 110, 'R', vertical=True)
    c.arrow(150, 40, 210, 40)
    c.text(172, 14, 'I', color=RED)
    return c


def lamp_circuit():
    """A cell, a switch and a lamp; the current leaves the positive pole."""
    c = Canvas(360, 220)
    loop(c, 60, 40, 300, 180)
    c.battery(60, 110, 'E')
    c.switch(180, 40, 'S')
    c.lamp(300, 110)
    c.arrow(230, 180, 170, 180)
    c.text(194, 190, 'I', color=RED)
    return c


def symbols():
    """Resistor, cell, switch, ammeter and voltmeter side by side."""
    c = Canvas(520, 100)
    xs = [60, 160, 260, 360, 460]
    for x in xs:
        c.wire((x - 40, 50), (x + 40, 50))
    c.resistor(xs[0], 50)
    c.battery(xs[1], 50, vertical=False)
    c.switch(xs[2], 50)
    c.meter(xs[3], 50, 'A')
    c.meter(xs[4], 50, 'V')
    return c


def series_parallel(labels=('R1', 'R2', 'R3'), source='U'):
    """R1 in series with R2 and R3 in parallel, across a source."""
    c = Canvas(420, 240)
    c.wire((60, 40), (230, 40))
    c.wire((230, 40), (360, 40), (360, 200), (230, 200))
    c.wire((230, 40), (230, 200))
    c.wire((230, 200), (60, 200), (60, 40))
    c.junction(230, 40)
    c.junction(230, 200)
    c.battery(60, 120, source)
    c.resistor(140, 40, labels[0])
    c.resistor(230, 120, labels[1], vertical=True)
    c.resistor(360, 120, labels[2], vertical=True)
    return c


def two_in_series_parallel_third():
    """R1 and R2 in series, the pair in parallel with R3, across E."""
    c = Canvas(420, 260)
    c.wire((60, 40), (360, 40), (360, 220), (60, 220), (60, 40))
    c.wire((200, 40), (200, 220))
    c.junction(200, 40)
    c.junction(200, 220)
    c.battery(60, 130, 'E')
    c.resistor(200, 90, 'R1', vertical=True)
    c.resistor(200, 170, 'R2', vertical=True)
    c.resistor(360, 130, 'R3', vertical=True)
    return c


def voltammetry():
    """Source, switch, ammeter in series with R; the voltmeter directly across R (ammeter outside)."""
    c = Canvas(440, 250)
    c.wire((60, 60), (380, 60), (380, 210), (60, 210), (60, 60))
    c.battery(60, 135, 'E')
    c.switch(130, 60, 'S')
    c.meter(220, 60, 'A')
    c.resistor(310, 60, 'R')
    c.wire((270, 60), (270, 130), (290, 130))
    c.wire((350, 60), (350, 130), (330, 130))
    c.junction(270, 60)
    c.junction(350, 60)
    c.meter(310, 130, 'V')
    return c


def sine(with_period=True):
    """u = Um sin wt over one period with its axes, Um and T marked."""
    c = Canvas(420, 240)
    x0, y0, w, a = 50, 120, 320, 80
    c.arrow(x0 - 10, y0, x0 + w + 30, y0, BLACK)
    c.arrow(x0, y0 + a + 20, x0, y0 - a - 25, BLACK)
    c.text(x0 + w + 20, y0 + 8, 't')
    c.text(x0 - 30, y0 - a - 30, 'u')
    c.text(x0 - 14, y0 + 6, '0')
    prev = None
    for k in range(w + 1):
        p = (x0 + k, y0 - a * math.sin(2 * math.pi * k / w))
        if prev:
            c.line(prev[0], prev[1], p[0], p[1], 3, BLUE)
        prev = p
    # Um: a dashed line from the peak to the axis.
    for y in range(y0 - a, y0, 8):
        c.line(x0 + w // 4, y, x0 + w // 4, y + 3, 1, GREY)
    for x in range(x0, x0 + w // 4, 8):
        c.line(x, y0 - a, x + 3, y0 - a, 1, GREY)
    c.text(x0 - 36, y0 - a - 7, 'Um')
    if with_period:
        c.line(x0, y0 + a + 5, x0 + w, y0 + a + 5, 1, GREY)
        c.line(x0, y0 + a, x0, y0 + a + 10, 1, GREY)
        c.line(x0 + w, y0 + a, x0 + w, y0 + a + 10, 1, GREY)
        c.text(x0 + w // 2 - 5, y0 + a + 10, 'T')
    return c


def star_load():
    """Three loads in star: each between a line and the common point, which is on the neutral N."""
    c = Canvas(400, 260)
    for name, y in (('L1', 40), ('L2', 70), ('L3', 100), ('N', 230)):
        c.text(10, y - 7, name)
        c.wire((50, y), (380, y))
    for x, y in ((160, 40), (240, 70), (320, 100)):
        c.junction(x, y)
        c.wire((x, y), (x, 190))
        c.resistor(x, 150, vertical=True)
    c.wire((160, 190), (320, 190))
    c.wire((240, 190), (240, 230))
    c.junction(240, 190)
    c.junction(240, 230)
    c.text(250, 198, 'N')
    return c


def protective_earth():
    """A motor on L1, L2, L3 whose metal casing is joined to an earth electrode."""
    c = Canvas(400, 260)
    for i, name in enumerate(('L1', 'L2', 'L3')):
        y = 30 + i * 30
        c.text(10, y - 7, name)
        c.wire((50, y), (380, y))
        x = 170 + i * 30
        c.junction(x, y)
        c.wire((x, y), (x, 130))
    c.box(140, 130, 290, 210)
    c.circle(200, 170, 24, fill=(255, 255, 255))
    c.text(194, 163, 'M')
    c.wire((290, 190), (340, 190), (340, 225))
    c.ground(340, 225)
    c.text(300, 196, 'PE')
    return c


def tn_s():
    """The supply's earthed star point gives N and PE apart; five conductors to a load whose casing is on PE."""
    c = Canvas(460, 270)
    c.box(20, 25, 70, 125)
    for name, y in (('L1', 40), ('L2', 75), ('L3', 110), ('N', 145), ('PE', 180)):
        c.wire((70 if y < 125 else 45, y), (400, y))
        c.text(410, y - 7, name)
    c.wire((45, 125), (45, 200))
    c.junction(45, 145)
    c.junction(45, 180)
    c.ground(45, 202)
    c.box(250, 205, 340, 250)
    for x, y in ((265, 40), (280, 75), (295, 110), (310, 145), (325, 180)):
        c.junction(x, y)
        c.wire((x, y), (x, 205))
    return c


PICTURES = {
    'source-internal.png': source_with_internal_resistance,
    'lamp-circuit.png': lamp_circuit,
    'symbols.png': symbols,
    'series-parallel.png': series_parallel,
    'two-series-parallel.png': two_in_series_parallel_third,
    'voltammetry.png': voltammetry,
    'sine-question.png': lambda: sine(True),
    'sine-answer.png': lambda: sine(True),
    'star-load.png': star_load,
    'protective-earth.png': protective_earth,
    'tn-s.png': tn_s,
}
