#!/usr/bin/env python3
"""Writes the project-file (.kvr) fixtures of tests/data/kvr/ and their expected outcomes.

Written apart from the C++ reader and sharing nothing with it: the field tables
below are the file layout, each row gated by the file versions that hold it.
For every fixture this program writes

  <name>.kvr       the file as a program of that version would have stored it,
  <name>.json      what loading it must give (README.md in the data folder
                   describes the schema),
  <name>.v20.kvr   the exact bytes that saving the loaded document must write.

It also copies every stored .kvr into the loader's fuzz corpus. Standard library only;
the output is deterministic, and `--check` compares it with the committed files.
"""
import argparse
import copy
import json
import pathlib
import struct
import sys
import zlib

MAGIC = 481569
CURRENT = 20
DAMAGED_TEXT = "There are some errors in the file. Part of the data might be lost."
FOLDER_PLACEHOLDER = "@FOLDER@"
ARROW = "arrow"  # a cursor shape that could not be read becomes the built-in arrow

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA_DIR = ROOT / "tests" / "data" / "kvr"
FUZZ_DIR = ROOT / "tests" / "data" / "fuzz" / "project_file"

ALL = (1, 99)


def since(v):
    return (v, 99)


def upto(v):
    return (1, v)


# --- field tables: (key, encoding, versions holding the field) --------------
# Keys starting with "_" exist only in old files (ignored when read).

PROJECT = [
    ("magic", "i32", ALL),
    ("version", "i32", ALL),
    ("reserved", "u8", ALL),
    ("record_flags", "i32", ALL),
    ("screen_rect", "rect", ALL),
    ("capture_rect", "rect", ALL),
    ("start_time", "u32", ALL),
    ("end_time", "u32", ALL),
    ("name", "astr", ALL),
    ("folder", "astr", ALL),
    ("play_speed", "f64", since(16)),
    ("author", "astr", since(3)),
    ("description", "astr", since(3)),
    ("cursor_style", "u8", since(3)),
    ("sound_file", "short_text", ALL),
    ("canvas_rect", "rect", since(5)),
    ("background_colour", "u32", since(5)),
    ("loading_screen_on", "u8", since(5)),
    ("loading_screen", "layout_block", since(5)),  # only when the flag is non-zero
    ("control_bar_style", "u8", since(5)),
    ("preload_percent", "i32", since(19)),
    ("track", "mouse_track", ALL),
    ("frames", "frames", ALL),  # count, then one RECT_ITEM each
    ("objects", "shap_list", ALL),
    ("stop_flags", "stop_flags", ALL),
    ("actions", "actions", since(7)),  # count, then one SACTION each
]

LAYOUT_BLOCK = ["fill_colour", "spare_colour_1", "border_colour", "spare_colour_3",
                "spare_colour_2", "style", "percentage", "alpha"]  # file order
LAYOUT_DEFAULTS = dict(fill_colour=0xFFFFFFFF, spare_colour_1=0xC0C0C0FF, border_colour=0xFF,
                       spare_colour_2=0xFF, spare_colour_3=0xFF0000FF, style=1, alpha=0,
                       percentage=100)

MOUSE_TRACK = [
    ("cursors", "cursors", ALL),  # count, then one CURSOR_ITEM each
    ("samples", "samples", ALL),  # count, then one MOUSE_ITEM each
    ("visible", "i32", ALL),
    ("locked", "i32", ALL),
    ("click_sound", "astr", since(18)),
    ("double_click_sound", "astr", since(18)),
    ("key_sound", "astr", since(18)),
]

CURSOR_ITEM = [
    ("_icon_flag", "i32", ALL),
    ("hotspot_x", "i32", ALL),
    ("hotspot_y", "i32", ALL),
    ("ibeam", "i32", ALL),
    ("bitmap", "dib_or_nothing", ALL),
    ("replacement", "replacement", since(18)),  # flag byte, then DIB and hotspot
]

MOUSE_ITEM = [
    ("kind", "u8", ALL),
    ("cursor", "u8", ALL),
    ("time", "u32", ALL),
    ("x", "i16", ALL),
    ("y", "i16", ALL),
    ("_junk", "short_text", upto(2)),
]

RECT_ITEM = [
    ("count", "block_count", ALL),
    ("stored_blocks", "u8", since(4)),
    ("_reserved", "u16", upto(5)),
    ("time", "u32", ALL),
    ("blocks", "blocks", ALL),  # kind byte, 4 int rect, size, data
    ("_obsolete", "short_text", upto(5)),
]

SHAP = [  # common record of every object
    ("type", "u8", ALL),
    ("start", "u32", ALL),
    ("end", "u32", ALL),
    ("fill_color", "colour", ALL),
    ("line_color", "colour", ALL),
    ("text_color", "colour", ALL),
    ("line_width", "i32", ALL),
    ("x1", "i32", ALL), ("y1", "i32", ALL),
    ("x2", "i32", ALL), ("y2", "i32", ALL),
    ("visible", "i32", ALL),
    ("streaming", "i32", ALL),
    ("scene", "i32", since(5)),
]

KIND_FIELDS = {  # what each kind appends to the common record
    10: [("corner_type", "i32", ALL), ("corner_radius", "i32", ALL)],  # rectangle
    11: [("line_type", "i32", ALL)],  # line
    12: [],  # ellipse
    17: [("file_name", "astr", ALL), ("rate_code", "i32", ALL), ("sample_size", "i32", ALL),
         ("role", "i32", ALL), ("sample_count", "i32", ALL)],  # sound
}

SACTION = [
    ("kind", "u8", ALL),
    ("time", "u32", ALL),
    ("label", "astr", since(9)),
    ("events", "events", ALL),  # count, then one SEVENT each
]

SEVENT = [
    ("kind", "u8", ALL),
    ("value", "i32", ALL),
    ("text1", "astr", ALL),
    ("text2", "astr", ALL),
    ("text3", "astr", since(20)),
]


class AStr(str):
    """A string stored with a chosen length prefix: "b3", "b7" or "wide"."""

    def __new__(cls, text, form):
        s = super().__new__(cls, text)
        s.form = form
        return s


class Writer:
    """Little-endian archive writer that remembers where records end."""

    def __init__(self, version):
        self.v = version
        self.b = bytearray()
        self.marks = []  # (offset, what ended there)
        self.arrow_offsets = []
        self.probe_offsets = []
        self.folder_offset = None

    def pack(self, fmt, *values):
        self.b += struct.pack("<" + fmt, *values)

    def mark(self, what):
        self.marks.append((len(self.b), what))

    def astr(self, s):
        s = s or ""
        form = getattr(s, "form", "")
        n = len(s)
        if form == "wide":
            self.b += b"\xff\xfe\xff"
        if form == "b7" or n >= 0xFFFE:
            self.b += b"\xff\xff\xff" + struct.pack("<I", n)
        elif form == "b3" or n >= 255:
            self.b += b"\xff" + struct.pack("<H", n)
        else:
            self.pack("B", n)
        self.b += s.encode("utf-16-le" if form == "wide" else "latin-1")

    def short_text(self, s):
        data = (s or "").encode("latin-1")
        self.pack("B", len(data))
        self.b += data

    def record(self, table, rec):
        for key, enc, (lo, hi) in table:
            if lo <= self.v <= hi:
                ENCODERS[enc](self, rec.get(key), rec)


def enc_colour(w, c, rec):
    if w.v == 1:  # old layout: colour in the low 24 bits, transparency on top
        c = (c >> 8) | ((255 - (c & 0xFF)) << 24)
    w.pack("I", c)


def enc_dib_or_nothing(w, dib, rec):
    if dib is None:  # no shape stored: the reader looks ahead, then goes back here
        w.probe_offsets.append(len(w.b))
    elif dib == ARROW:  # the reader's own arrow goes here; see "arrow_cursor_offsets"
        w.arrow_offsets.append(len(w.b) - 16)
        del w.b[-16:]
    else:
        w.b += dib


def enc_replacement(w, rep, rec):
    w.pack("B", 1 if rep else 0)
    if rep:
        w.b += rep["dib"]
        w.pack("ii", rep["hotspot_x"], rep["hotspot_y"])


def enc_list(table, what=None):
    def enc(w, items, rec):
        w.pack("i", len(items or []))
        for item in items or []:
            w.record(table, item)
            if what:
                w.mark(what)
    return enc


def enc_frames(w, frames, rec):
    w.pack("i", len(frames))
    w.mark("header")
    for f in frames:
        w.record(RECT_ITEM, f)
        w.mark("frame")
    w.mark("frames_done")


def enc_blocks(w, blocks, rec):
    for blk in blocks:
        w.pack("B4iI", blk["kind"], *blk["rect"], len(blk["data"]))
        w.b += blk["data"]


def enc_shap_list(w, objects, rec):
    saved = [o for o in objects if not o.get("generated")]
    w.pack("i", len(saved))
    for o in saved:
        w.pack("B", o["type"])  # the container's type byte, then the object's record
        w.record(SHAP + KIND_FIELDS[o["type"]], o)
        w.mark("object")
    w.pack("i", 0)  # no shared picture items


def enc_stop_flags(w, flags, rec):
    w.pack("i", len(flags))
    for t in flags:
        w.pack("I", t)
        w.mark("stop_flag")


ENCODERS = {
    "u8": lambda w, x, r: w.pack("B", x or 0),
    "u16": lambda w, x, r: w.pack("H", x or 0),
    "i16": lambda w, x, r: w.pack("h", x or 0),
    "i32": lambda w, x, r: w.pack("i", x or 0),
    "u32": lambda w, x, r: w.pack("I", x or 0),
    "f64": lambda w, x, r: w.pack("d", x),
    "rect": lambda w, x, r: w.pack("4i", *x),
    "astr": lambda w, x, r: w.astr(x),
    "short_text": lambda w, x, r: w.short_text(x),
    "colour": enc_colour,
    "layout_block": lambda w, x, r: r["loading_screen_on"] and w.pack(
        "8I", *(x[k] for k in LAYOUT_BLOCK)),
    "mouse_track": lambda w, x, r: w.record(MOUSE_TRACK, x),
    "cursors": enc_list(CURSOR_ITEM),
    "samples": enc_list(MOUSE_ITEM),
    "dib_or_nothing": enc_dib_or_nothing,
    "replacement": enc_replacement,
    "frames": enc_frames,
    "block_count": lambda w, x, r: w.pack("B", len(r["blocks"])),
    "blocks": enc_blocks,
    "shap_list": enc_shap_list,
    "stop_flags": enc_stop_flags,
    "actions": enc_list(SACTION, "action"),
    "events": enc_list(SEVENT),
}


def write_project(doc, version):
    w = Writer(version)
    doc = dict(doc, version=version)
    for key, enc, (lo, hi) in PROJECT:
        if lo <= version <= hi:
            if key == "folder":
                w.folder_offset = len(w.b)
            ENCODERS[enc](w, doc.get(key), doc)
    return w


# --- pictures --------------------------------------------------------------

def packed_image(width, height, seed):
    """A 24-bit PackedImage record, zlib method 9 (stored deflate blocks, so the
    bytes never depend on the zlib build that runs this program)."""
    stride = (width * 3 + 3) & ~3
    pixels = bytes((seed * 37 + i * 11) & 0xFF for i in range(stride * height))
    stream = b"\x78\xda\x01" + struct.pack("<HH", len(pixels), len(pixels) ^ 0xFFFF)
    stream += pixels + struct.pack(">I", zlib.adler32(pixels))
    head = struct.pack("<BBHIHHHHIII", 9, 24, 0, len(pixels), 0, width, height, stride,
                       0xFF0000, 0xFF00, 0xFF)
    return head + stream + b"\0\0\0\0"


def dib(width, height, seed):
    """A 32-bit bitmap as stored in an archive: file header, info header, bits."""
    bits = bytes((seed + i * 29) & 0xFF for i in range(width * height * 4))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(bits), 0, 0, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(bits), 0, 0, 54) + info + bits


def cursor_shape(seed):
    return dib(4, 8, seed)  # AND mask above the colour image: double height


# --- what loading gives ------------------------------------------------------

def r100(t):
    return t - t % 100


def strip(x):
    """The document as held in memory: without the fields only old files carry."""
    if isinstance(x, dict):
        return {k: strip(v) for k, v in x.items() if not k.startswith("_")}
    if isinstance(x, list):
        return [strip(v) for v in x]
    if isinstance(x, AStr):
        return str(x)
    return copy.deepcopy(x)


def sound_object(name, start, generated):
    return dict(type=17, start=start, end=start, fill_color=0xFFFFFFFF, line_color=0xFF,
                text_color=0xFF, line_width=1, x1=-9999, y1=-9999, x2=-9999, y2=-9999,
                visible=1, streaming=0, scene=0, file_name=name, rate_code=0,
                sample_size=0, role=0, sample_count=0, generated=generated)


def merge_repeated_samples(samples):
    """Drops a sample repeating the reference sample when the next one stays put."""
    ref, i = None, 0
    while i < len(samples):
        r = samples[i]
        assert r["kind"] not in (10, 11), "raw releases depend on the double-click time"
        if ref and all(r[k] == ref[k] for k in ("x", "y", "kind", "cursor")):
            if i == len(samples) - 1:
                break
            nxt = samples[i + 1]
            if (nxt["x"], nxt["y"]) == (r["x"], r["y"]):
                del samples[i]
                continue
        else:
            ref = r
        i += 1


def expect_load(src, v, stem, notes):
    d = strip(src)
    d.update(magic=MAGIC, version=CURRENT, name=stem, folder=FOLDER_PLACEHOLDER,
             extension=".kvr")
    d["start_time"], d["end_time"] = r100(d["start_time"]), r100(d["end_time"])
    if v < 16:
        d["play_speed"] = 1.0
    if v < 3:
        d.update(author="", description="", cursor_style=0)
    if v < 5:
        d.update(canvas_rect=list(d["capture_rect"]), background_colour=0xFFFFFF,
                 loading_screen_on=0, control_bar_style=2)
    if v < 19:
        d["preload_percent"] = 10
    if not d["loading_screen_on"]:
        d["loading_screen"] = dict(LAYOUT_DEFAULTS)

    track = d["track"]
    for c in track["cursors"]:
        if c["bitmap"] is None:
            c.update(bitmap=ARROW, hotspot_x=None, hotspot_y=None, ibeam=0)
        if v < 18:
            c["replacement"] = None
    if v < 18:
        track.update(click_sound="", double_click_sound="", key_sound="")
    prev = 0
    for s in track["samples"]:
        s["time"] = r100(s["time"])
        if s["time"] <= prev:
            s["time"] = prev + 100
        prev = s["time"]
    merge_repeated_samples(track["samples"])
    if track["samples"]:
        track["samples"][0]["time"] = d["start_time"]

    prev = 0
    for f in d["frames"]:
        if v < 4:
            f["stored_blocks"] = 255
        f["time"] = r100(f["time"])
        if f["time"] <= prev:
            f["time"] = prev + 100
        prev = f["time"]
    if d["frames"]:
        d["frames"][0]["time"] = d["start_time"]
    d["end_time_as_read"] = d["end_time"]
    if d["start_time"] > d["end_time"]:
        d["end_time"] = (d["frames"][-1]["time"] if d["frames"] else d["start_time"]) + 1000

    for o in d["objects"]:
        o["start"], o["end"] = r100(o["start"]), r100(o["end"])
        if o["end"] <= o["start"]:
            o["end"] = o["start"] + 100
        if v < 5:
            o["scene"] = 0
        if o["type"] == 17:
            o["generated"] = 0
    d["stop_flags"] = [r100(t) for t in d["stop_flags"]]
    if v < 7:
        d["actions"] = []
    for a in d["actions"]:
        a["time"] = r100(a["time"])
        if v <= 8:
            a["label"] = ""
        for e in a["events"]:
            if v <= 19:
                e["text3"] = ""
    # Click, double-click and key sounds of the track become generated sound objects.
    names = {1: track["click_sound"], 2: track["double_click_sound"], 3: track["key_sound"]}
    for s in track["samples"]:
        if names.get(s["kind"]):
            d["objects"].append(sound_object(names[s["kind"]], s["time"], 1))
    if len(d["sound_file"]) > 63:
        notes.append("A sound file name longer than 63 bytes is kept whole, and "
                     "saved whole")
    return d


def cut_outcomes(w, doc):
    """What loading the first c bytes gives, for every c below the full length."""
    header = next(off for off, what in w.marks if what == "header")
    frames_done = next(off for off, what in w.marks if what == "frames_done")
    out, last = [], None
    for c in range(len(w.b)):
        if c < header:
            o = {"result": "header_error"}
        else:
            count = {k: sum(1 for off, what in w.marks if what == k and off <= c)
                     for k in ("frame", "object", "stop_flag", "action")}
            o = {"result": True, "message": DAMAGED_TEXT, "frames": count["frame"],
                 "objects": count["object"], "stop_flags": count["stop_flag"],
                 "actions": count["action"],
                 "end_time": doc["end_time"] if c >= frames_done else doc["end_time_as_read"]}
        if o != last:
            out.append(dict(o, **{"from": c}))
            last = o
    for a, b in zip(out, out[1:] + [{"from": len(w.b)}]):
        a["to"] = b["from"]
    return [{"from": o.pop("from"), "to": o.pop("to"), **o} for o in out]


def to_json(x):
    if isinstance(x, (bytes, bytearray)):
        return x.hex()
    if isinstance(x, dict):
        return {k: to_json(v) for k, v in x.items()}
    if isinstance(x, list):
        return [to_json(v) for v in x]
    return x


# --- the fixtures --------------------------------------------------------------

def sample(t, x, y, kind=0, cursor=0):
    return dict(kind=kind, cursor=cursor, time=t, x=x, y=y, _junk="xy")


def frame(t, *seeds):
    blocks = [dict(kind=2, rect=[100 + 8 * i, 50, 104 + 8 * i, 53], data=packed_image(4, 3, s))
              for i, s in enumerate(seeds)]
    return dict(time=t, stored_blocks=255, blocks=blocks, _reserved=0x1234, _obsolete="old")


def shap(kind, start, end, **fields):
    o = dict(type=kind, start=start, end=end, fill_color=0x3366CCFF, line_color=0x00000080,
             text_color=0xFF, line_width=3, x1=10, y1=20, x2=110, y2=70, visible=1,
             streaming=0, scene=1)
    o.update(fields)
    return o


def event(kind, value=0, text1="", text2="", text3=""):
    return dict(kind=kind, value=value, text1=text1, text2=text2, text3=text3)


def base_doc():
    """A small recording with something in every field."""
    return dict(
        magic=MAGIC, reserved=7, record_flags=1,
        screen_rect=[0, 0, 1920, 1080], capture_rect=[100, 50, 740, 530],
        start_time=950, end_time=3456, name="Stored name", folder="C:\\old\\place",
        play_speed=1.5, author="A. Writer", description="Frames, pointer and objects",
        cursor_style=0, sound_file="demo.wav",
        canvas_rect=[90, 40, 750, 540], background_colour=0x00336699, loading_screen_on=1,
        loading_screen=dict(fill_colour=0x112233FF, spare_colour_1=0x445566FF,
                            border_colour=0x778899FF, spare_colour_2=0xDDEEFFFF,
                            spare_colour_3=0xAABBCCFF, style=3, alpha=1, percentage=60),
        control_bar_style=1, preload_percent=25,
        track=dict(
            cursors=[dict(_icon_flag=1, hotspot_x=3, hotspot_y=5, ibeam=0,
                          bitmap=cursor_shape(1), replacement=None),
                     dict(hotspot_x=2, hotspot_y=7, ibeam=1, bitmap=cursor_shape(2),
                          replacement=dict(dib=dib(2, 2, 9), hotspot_x=1, hotspot_y=0))],
            samples=[sample(1020, 200, 150), sample(1000, 200, 150),  # repeat: dropped
                     sample(1150, 200, 150, kind=1), sample(1600, 300, 220, cursor=1),
                     sample(1700, 300, 220, cursor=1), sample(2250, 320, 240, 3, 1)],
            visible=1, locked=1, click_sound="click.wav", double_click_sound="",
            key_sound="key.wav"),
        frames=[frame(1050, 1, 2), frame(1300, 3), frame(1900, 4, 5)],
        objects=[shap(10, 1234, 2345, corner_type=1, corner_radius=20),
                 shap(12, 1500, 1550, fill_color=0x00FF00FF),  # end repaired to 1600
                 shap(11, 1000, 3000, line_type=1, x2=5, y2=5),
                 shap(17, 1000, 2600, x1=-9999, y1=-9999, x2=-9999, y2=-9999, scene=0,
                      streaming=1, file_name="demo.wav", rate_code=2, sample_size=1,
                      role=0, sample_count=22050)],
        stop_flags=[1250, 3000],
        actions=[dict(kind=1, time=1560, label="", events=[
                     event(0), event(2, text1="http://example.com/", text3="_blank"),
                     event(3, value=3)]),
                 dict(kind=2, time=2000, label="chapter2", events=[]),
                 dict(kind=0, time=2500, label="", events=[])])


def bare_doc(**fields):
    """No pointer samples, objects, flags or actions: the header and frames alone."""
    d = base_doc()
    d["track"].update(samples=[])
    d.update(objects=[], stop_flags=[], actions=[])
    d.update(fields)
    return d


def versioned(v):
    d = base_doc()
    if v == 7:
        d["loading_screen_on"] = 0  # the settings are then absent
    return d


def with_frame(d, index, f):
    d["frames"][index] = f
    return d


def objects_doc():
    d = bare_doc(objects=[
        shap(10, 500, 1500, corner_type=0, corner_radius=20, scene=0),
        shap(11, 700, 1900, line_type=2, x1=40, y1=40, x2=5, y2=90),
        shap(12, 800, 800, line_width=7),
        shap(17, 1000, 4000, x1=-9999, y1=-9999, x2=-9999, y2=-9999, scene=0,
             file_name="voice.wav", rate_code=1, sample_size=1, role=1000, sample_count=5)],
        stop_flags=[1999], actions=[
            dict(kind=1, time=1250, label="", events=[
                event(4, text1="1", text2="seen"), event(10, text1="2", text2="seen"),
                event(5), event(0), event(6), event(1)]),
            dict(kind=2, time=1800, label="end", events=[event(2, 0, "page.html", "", "_self")])])
    return d


def cursor_doc(with_bitmaps):
    d = base_doc()
    if with_bitmaps:
        d["track"]["cursors"] = [dict(hotspot_x=0, hotspot_y=15, ibeam=0, bitmap=cursor_shape(7),
                                      replacement=dict(dib=dib(3, 2, 4), hotspot_x=2,
                                                       hotspot_y=1))]
        for s in d["track"]["samples"]:  # every sample names the one shape there is
            s["cursor"] = 0
    else:
        d["track"]["cursors"] = [
            dict(_icon_flag=1, hotspot_x=9, hotspot_y=9, ibeam=1, bitmap=None, replacement=None),
            dict(hotspot_x=4, hotspot_y=4, ibeam=0, bitmap=cursor_shape(3), replacement=None),
            dict(hotspot_x=1, hotspot_y=1, ibeam=0, bitmap=None,
                 replacement=dict(dib=dib(2, 2, 5), hotspot_x=0, hotspot_y=1))]
        d["track"]["samples"] = [sample(1000, 10, 10, 0, 0), sample(1200, 20, 10, 0, 1),
                                 sample(1400, 30, 10, 1, 2)]
    return d


def long_strings_doc():
    d = base_doc()
    d.update(name=AStr("Named", "b3"), folder=AStr("/old/place", "b7"),
             author=AStr("Wide Writer", "wide"), description="d" * 300)
    d["objects"][3]["file_name"] = AStr("demo.wav", "b7")
    return d


VERSIONS = [1, 3, 4, 5, 7, 8, 16, 17, 18, 19, 20]
V_CHECKS = {
    1: "colours of objects in the old layout; pointer samples with ignored trailing text; no "
       "author, description, canvas, play speed, labels or actions",
    3: "author, description and pointer style appear; samples lose their trailing text",
    4: "frames gain the stored-block count; canvas becomes the capture area, background "
       "white, control bar 2, preload 10",
    5: "canvas, background, loading screen and control bar appear; objects gain the scene; "
       "last version whose frames carry the reserved word and the obsolete text",
    7: "frames without reserved word and obsolete text; timeline actions appear (without "
       "labels); loading-screen flag 0, so its settings are absent",
    8: "last version without marker labels",
    16: "play speed appears; marker labels appear",
    17: "last version without replacement pointer pictures and click/key sound names",
    18: "replacement pointer pictures and sound names appear; click and key samples become "
        "generated sound objects",
    19: "preload percentage appears",
    20: "current version: every field; actions' third text",
}

FIXTURES = [(f"v{v:02d}", v, versioned(v), "ok", V_CHECKS[v]) for v in VERSIONS] + [
    ("v21", 21, base_doc(), "ok", "a later version reads like the current one"),
    ("bad_magic", 20, dict(base_doc(), magic=481568), "bad_magic",
     "wrong magic number: the load fails at once"),
    ("cut_in_frames", 20, base_doc(), "cut",
     "file cut inside the second frame: the first frame is kept, the damaged-file message "
     "shows, the load succeeds"),
    ("too_many_blocks", 20, with_frame(base_doc(), 1, frame(1300, *range(10, 18))),
     "too_many_blocks", "second frame has 8 blocks: the load fails, the first frame is kept"),
    ("end_time_repair", 20, bare_doc(start_time=5000, end_time=3000,
                                     frames=[frame(5000, 1), frame(6000, 2), frame(7000, 3)]),
     "ok", "start 5000 after end 3000 with the last frame at 7000: end becomes 8000"),
    ("frame_time_repair", 20, bare_doc(start_time=800, frames=[frame(1000, 1), frame(1000, 2),
                                                                frame(900, 3)]),
     "ok", "frame times 1000, 1000, 900 with start 800 load as 800, 1100, 1200"),
    ("empty_sound_name", 20, bare_doc(sound_file=""), "ok",
     "empty sound file name stored as one zero byte"),
    ("objects_and_actions", 20, objects_doc(), "ok",
     "rectangle, line, ellipse (end repaired) and sound objects in file order; markers with "
     "IF/Set/ELSE/Play/END IF/Stop events and a label"),
    ("cursor_without_bitmap", 20, cursor_doc(False), "ok",
     "two pointer shapes stored without a picture become the arrow; the fields after them "
     "still read correctly"),
    ("cursor_with_bitmap", 18, cursor_doc(True), "ok",
     "pointer shape with its picture and a replacement picture with its hotspot"),
    ("start_after_frames", 20, dict(bare_doc(frames=[frame(1000, 1), frame(1100, 2),
                                                     frame(1200, 3)]),
                                    track=dict(base_doc()["track"],
                                               samples=[sample(1500, 5, 5)])),
     "ok", "first pointer sample later than the frames: the sample takes the start time, "
     "the frames keep theirs"),
    ("long_sound_name", 20, bare_doc(sound_file="s" * 96 + ".wav"), "ok",
     "sound file name of 100 bytes is kept whole"),
    ("string_prefixes", 20, long_strings_doc(), "ok",
     "strings with 3-byte, 7-byte and wide-character prefixes and a 300-byte description"),
]


def build(name, v, doc, kind, checks):
    """Returns {file name: bytes} for one fixture."""
    w = write_project(doc, v)
    for off in w.probe_offsets:  # the reader's look-ahead must not find a picture there
        assert struct.unpack_from("<I", w.b, off + 14)[0] != 40 and off + 54 <= len(w.b)
    data, notes = bytes(w.b), []
    result = {"file": f"{name}.kvr", "version_in_file": v, "checks": checks}
    if kind == "bad_magic":
        result["load"] = {"result": False, "message": None, "log": []}
        result["document"] = {"magic": doc["magic"]}
        return {f"{name}.kvr": data, f"{name}.json": result}
    if kind in ("cut", "too_many_blocks"):
        frames_ok = 1
        first_after = [off for off, what in w.marks if what == "frame"][frames_ok - 1]
        if kind == "cut":
            data = data[:first_after + 20]  # inside the second frame's first block
        doc = dict(doc, frames=doc["frames"][:frames_ok], objects=[], stop_flags=[],
                   actions=[])
    expected = expect_load(doc, v, name, notes)
    if kind in ("cut", "too_many_blocks"):  # the read stopped before any repair after frames
        expected["end_time"] = expected["end_time_as_read"]
        expected["objects"] = []
    log = []
    if kind == "too_many_blocks":
        log = ["rect_item::serialize ERROR[1]", "glimpser::serialize ERROR[2]"]
    result["load"] = {"result": kind != "too_many_blocks",
                      "message": DAMAGED_TEXT if kind == "cut" else None, "log": log}
    end_as_read = expected.pop("end_time_as_read")
    result["document"] = expected
    files = {f"{name}.kvr": data}
    if kind != "too_many_blocks":
        saved = write_project(expected, CURRENT)
        files[f"{name}.v20.kvr"] = bytes(saved.b)
        result["saved"] = {"file": f"{name}.v20.kvr", "folder_placeholder": FOLDER_PLACEHOLDER,
                           "folder_offset": saved.folder_offset,
                           "arrow_cursor_offsets": saved.arrow_offsets}
    if kind == "ok":
        result["cuts"] = cut_outcomes(w, dict(expected, end_time_as_read=end_as_read))
    if notes:
        result["note"] = " ".join(notes)
    files[f"{name}.json"] = result
    return files


README_HEAD = """# Project-file fixtures

Written by `tests/tools/kvr_fixtures.py` (run it to regenerate; the test
`kvr_fixtures.up_to_date` fails when these files and the program disagree).
The program writes each file from its own tables of the file layout and shares
no code with the reader it checks.

For each fixture `<name>`:

- `<name>.kvr`: the file as stored by a program of the version named below.
- `<name>.json`: what loading it must give:
  - `load`: `result` (true/false), `message` (the text shown to the user or
    null), `log` (message-log lines expected, in order).
  - `document`: the document after the load: every header field by its field
    name; `folder` is `@FOLDER@`, meaning the folder of the loaded file; `name`
    is the file name without extension; `track` with `cursors` (`bitmap` and
    replacement `dib` as hex of the stored picture, or `"arrow"` with null
    hotspots for the built-in arrow), `samples`; `frames` with their blocks
    (data as hex); `objects` in list order (`generated` 1 marks sound objects
    the document makes from the click and key sounds; they are never saved);
    `stop_flags`; `actions` with their `events`.
  - `saved` (when the load succeeds): `file` holds the exact bytes that saving
    the loaded document must write, with two substitutions: the folder is
    written there as the string `@FOLDER@` at `folder_offset` (put the archive
    string of the document's folder in its place), and at each of
    `arrow_cursor_offsets` the built-in arrow's cursor record (icon flag 0, its
    hotspot x and y, I-beam 0, its picture) is to be inserted. Apply the
    insertions from the highest offset down.
  - `cuts` (complete files only): the outcome of loading only the first `c`
    bytes, for `from` <= c < `to`: `header_error` (the load reports the
    failure of its header) or a successful load with the damaged-file message,
    the number of frames, objects, stop flags and actions kept (each the
    first ones of `document`; no generated sound objects) and the end time.
  - `note`: where the expectation mends a fault of the older behaviour.

Times are milliseconds, colours and rectangles plain numbers as stored;
pictures and frame blocks are hex strings of their stored bytes. Every stored
`.kvr` here (not the saved forms) is also copied into the loader's fuzz corpus, `tests/data/fuzz/project_file/`.

| Fixture | Version | Checks |
|---|---|---|
"""


def generate():
    files = {}
    for name, v, doc, kind, checks in FIXTURES:
        files.update(build(name, v, doc, kind, checks))
    out = {}
    readme = README_HEAD + "".join(f"| `{n}` | {v} | {c} |\n" for n, v, _, _, c in FIXTURES)
    out[DATA_DIR / "README.md"] = readme.encode()
    for fname, content in files.items():
        if fname.endswith(".json"):
            content = (json.dumps(to_json(content), indent=1) + "\n").encode()
        else:
            assert len(content) < 20000, fname
            if not fname.endswith(".v20.kvr"):  # the saved forms add nothing new to read
                out[FUZZ_DIR / fname] = content
        out[DATA_DIR / fname] = content
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed files instead of writing them")
    args = parser.parse_args()
    out = generate()
    if args.check:
        stale = [str(p.relative_to(ROOT)) for p, data in out.items()
                 if not p.exists() or p.read_bytes() != data]
        extra = [str(p.relative_to(ROOT)) for d in (DATA_DIR, FUZZ_DIR) if d.exists()
                 for p in sorted(d.iterdir()) if p not in out]
        for p in stale + extra:
            print(f"out of date: {p}", file=sys.stderr)
        if stale or extra:
            print("run tests/tools/kvr_fixtures.py to regenerate", file=sys.stderr)
            return 1
        return 0
    for d in (DATA_DIR, FUZZ_DIR):
        d.mkdir(parents=True, exist_ok=True)
        for p in d.iterdir():
            if p not in out:
                p.unlink()
    for p, data in out.items():
        p.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
