#!/usr/bin/env python3
"""Writes a copy of the icon font that keeps the outlines of the icons the program draws only.

    subset_icon_font.py <font.ttf> <icons.hpp> <output.ttf>

The icons are the code points of the `used_code_points` array in icons.hpp. Every table is kept as it
is but glyf and loca: a glyph that none of those code points reaches (through the cmap, then through
the components of composite glyphs) keeps its id and loses its outline, so the cmap, the advances and
everything else that names glyph ids stay valid. .notdef keeps its outline. The table directory's
checksums and head.checkSumAdjustment are written for the new tables.

Fails when icons.hpp's array cannot be read or a code point has no glyph with an outline. The output
is only written when its bytes change, so the build does not redo what depends on it.
"""

import os
import re
import struct
import sys

HEAD_CHECKSUM_ADJUSTMENT = 8
HEAD_INDEX_TO_LOC_FORMAT = 50
CHECKSUM_MAGIC = 0xB1B0AFBA

# Composite glyph component flags.
ARG_1_AND_2_ARE_WORDS = 0x0001
WE_HAVE_A_SCALE = 0x0008
MORE_COMPONENTS = 0x0020
WE_HAVE_AN_X_AND_Y_SCALE = 0x0040
WE_HAVE_A_TWO_BY_TWO = 0x0080


class FontError(Exception):
    pass


def used_code_points(header_text):
    """The code points of `std::array<char32_t, N> used_code_points{...}`, checked against N."""
    match = re.search(r"std::array<\s*char32_t\s*,\s*(\d+)\s*>\s*used_code_points\s*\{([^}]*)\}", header_text)
    if not match:
        raise FontError("no `std::array<char32_t, N> used_code_points{...}` in the icons header")
    body = re.sub(r"//[^\n]*", "", match.group(2))
    items = [item.strip() for item in body.split(",") if item.strip()]
    points = []
    for item in items:
        if not re.fullmatch(r"0[xX][0-9a-fA-F]+", item):
            raise FontError(f"used_code_points holds {item!r}, not a hexadecimal code point")
        points.append(int(item, 16))
    if len(points) != int(match.group(1)):
        raise FontError(f"used_code_points is declared with {match.group(1)} code points and lists {len(points)}")
    return points


def read_tables(font):
    """The font's tables by tag, in the order of their data in the file."""
    if len(font) < 12 or font[:4] not in (b"\x00\x01\x00\x00", b"true"):
        raise FontError("not a TrueType font with glyf outlines")
    (count,) = struct.unpack_from(">H", font, 4)
    entries = []
    for i in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", font, 12 + 16 * i)
        if offset + length > len(font):
            raise FontError(f"table {tag!r} runs past the end of the file")
        entries.append((offset, tag, font[offset:offset + length]))
    entries.sort()
    tables = {tag: data for _, tag, data in entries}
    for tag in (b"head", b"maxp", b"cmap", b"loca", b"glyf"):
        if tag not in tables:
            raise FontError(f"the font has no {tag.decode()} table")
    return tables


def cmap_format_4(data, offset, out):
    (seg_x2,) = struct.unpack_from(">H", data, offset + 6)
    ends = offset + 14
    starts = ends + seg_x2 + 2
    deltas = starts + seg_x2
    range_offsets = deltas + seg_x2
    for i in range(seg_x2 // 2):
        (end,) = struct.unpack_from(">H", data, ends + 2 * i)
        (start,) = struct.unpack_from(">H", data, starts + 2 * i)
        (delta,) = struct.unpack_from(">H", data, deltas + 2 * i)
        (range_offset,) = struct.unpack_from(">H", data, range_offsets + 2 * i)
        for code in range(start, end + 1):
            if code == 0xFFFF:
                continue
            if range_offset == 0:
                glyph = (code + delta) & 0xFFFF
            else:
                (glyph,) = struct.unpack_from(">H", data, range_offsets + 2 * i + range_offset + 2 * (code - start))
                if glyph:
                    glyph = (glyph + delta) & 0xFFFF
            out.setdefault(code, set()).add(glyph)


def cmap_format_12(data, offset, out):
    (groups,) = struct.unpack_from(">I", data, offset + 12)
    for i in range(groups):
        start, end, first = struct.unpack_from(">III", data, offset + 16 + 12 * i)
        for code in range(start, end + 1):
            out.setdefault(code, set()).add(first + code - start)


def unicode_glyphs(cmap):
    """Every glyph each code point maps to in the cmap's Unicode subtables (formats 4 and 12)."""
    (count,) = struct.unpack_from(">H", cmap, 2)
    out = {}
    read = 0
    for i in range(count):
        platform, encoding, offset = struct.unpack_from(">HHI", cmap, 4 + 8 * i)
        if not (platform == 0 or (platform == 3 and encoding in (1, 10))):
            continue
        (fmt,) = struct.unpack_from(">H", cmap, offset)
        if fmt == 4:
            cmap_format_4(cmap, offset, out)
        elif fmt == 12:
            cmap_format_12(cmap, offset, out)
        else:
            continue
        read += 1
    if not read:
        raise FontError("the cmap has no Unicode subtable of format 4 or 12")
    return out


def glyph_ranges(tables):
    """Each glyph's (start, end) in glyf, from loca, and whether loca is in the long format."""
    (glyph_count,) = struct.unpack_from(">H", tables[b"maxp"], 4)
    (loc_format,) = struct.unpack_from(">h", tables[b"head"], HEAD_INDEX_TO_LOC_FORMAT)
    loca = tables[b"loca"]
    if loc_format == 0:
        offsets = [2 * v for v in struct.unpack_from(f">{glyph_count + 1}H", loca)]
    elif loc_format == 1:
        offsets = list(struct.unpack_from(f">{glyph_count + 1}I", loca))
    else:
        raise FontError(f"head.indexToLocFormat is {loc_format}")
    glyf_length = len(tables[b"glyf"])
    ranges = list(zip(offsets, offsets[1:]))
    if any(start > end or end > glyf_length for start, end in ranges):
        raise FontError("loca names bytes outside glyf")
    return ranges, loc_format == 1


def components(outline):
    """The glyph ids a composite glyph's outline is made of (none for a simple glyph)."""
    if len(outline) < 10 or struct.unpack_from(">h", outline, 0)[0] >= 0:
        return []
    found = []
    at = 10
    while True:
        flags, glyph = struct.unpack_from(">HH", outline, at)
        found.append(glyph)
        at += 4 + (4 if flags & ARG_1_AND_2_ARE_WORDS else 2)
        if flags & WE_HAVE_A_SCALE:
            at += 2
        elif flags & WE_HAVE_AN_X_AND_Y_SCALE:
            at += 4
        elif flags & WE_HAVE_A_TWO_BY_TWO:
            at += 8
        if not flags & MORE_COMPONENTS:
            return found


def kept_glyphs(points, tables, ranges):
    """.notdef, every glyph the code points map to, and the components those are made of."""
    glyf = tables[b"glyf"]
    by_code = unicode_glyphs(tables[b"cmap"])
    kept = {0}
    for point in points:
        glyphs = by_code.get(point, set()) - {0}
        if not glyphs:
            raise FontError(f"U+{point:04X} has no glyph in the font")
        for glyph in glyphs:
            if glyph >= len(ranges):
                raise FontError(f"U+{point:04X} maps to glyph {glyph}, past the font's last")
            start, end = ranges[glyph]
            if start == end:
                raise FontError(f"U+{point:04X} maps to glyph {glyph}, which has no outline")
        kept |= glyphs
    pending = list(kept)
    while pending:
        start, end = ranges[pending.pop()]
        for part in components(glyf[start:end]):
            if part >= len(ranges):
                raise FontError(f"a composite glyph names glyph {part}, past the font's last")
            if part not in kept:
                kept.add(part)
                pending.append(part)
    return kept


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def checksum(data):
    data = pad4(data)
    return sum(struct.unpack(f">{len(data) // 4}I", data)) & 0xFFFFFFFF


def subset_outlines(tables, kept, ranges, long_loca):
    """New glyf and loca tables and the loca format they use (long when short ones cannot hold glyf)."""
    glyf = tables[b"glyf"]
    parts = []
    offsets = [0]
    for glyph, (start, end) in enumerate(ranges):
        if glyph in kept:
            parts.append(pad4(glyf[start:end]))
        offsets.append(offsets[-1] + (len(parts[-1]) if glyph in kept else 0))
    new_glyf = b"".join(parts)
    if not long_loca and offsets[-1] // 2 > 0xFFFF:
        long_loca = True
    if long_loca:
        loca = struct.pack(f">{len(offsets)}I", *offsets)
    else:
        loca = struct.pack(f">{len(offsets)}H", *(v // 2 for v in offsets))
    return new_glyf, loca, long_loca


def write_font(version, tables):
    """The font file: directory sorted by tag, table data in the given order, each padded to 4 bytes."""
    count = len(tables)
    power = 1
    while power * 2 <= count:
        power *= 2
    header = struct.pack(">4sHHHH", version, count, power * 16, power.bit_length() - 1, count * 16 - power * 16)
    head = bytearray(tables[b"head"])
    struct.pack_into(">I", head, HEAD_CHECKSUM_ADJUSTMENT, 0)
    tables = dict(tables)
    tables[b"head"] = bytes(head)
    offset = len(header) + 16 * count
    placed = {}
    body = []
    for tag, data in tables.items():
        placed[tag] = (offset, len(data))
        body.append(pad4(data))
        offset += len(body[-1])
    directory = b"".join(
        struct.pack(">4sIII", tag, checksum(tables[tag]), *placed[tag]) for tag in sorted(tables))
    font = bytearray(header + directory + b"".join(body))
    adjustment = (CHECKSUM_MAGIC - checksum(bytes(font))) & 0xFFFFFFFF
    struct.pack_into(">I", font, placed[b"head"][0] + HEAD_CHECKSUM_ADJUSTMENT, adjustment)
    return bytes(font)


def subset(font, points):
    tables = read_tables(font)
    ranges, long_loca = glyph_ranges(tables)
    kept = kept_glyphs(points, tables, ranges)
    glyf, loca, long_loca = subset_outlines(tables, kept, ranges, long_loca)
    tables[b"glyf"] = glyf
    tables[b"loca"] = loca
    head = bytearray(tables[b"head"])
    struct.pack_into(">h", head, HEAD_INDEX_TO_LOC_FORMAT, 1 if long_loca else 0)
    tables[b"head"] = bytes(head)
    return write_font(font[:4], tables)


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    font_path, header_path, output_path = argv[1:]
    try:
        with open(font_path, "rb") as f:
            font = f.read()
        with open(header_path, encoding="utf-8") as f:
            points = used_code_points(f.read())
        reduced = subset(font, points)
    except (FontError, struct.error) as error:
        print(f"subset_icon_font.py: {error} ({font_path}, {header_path})", file=sys.stderr)
        return 1
    write_if_changed(output_path, reduced)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
