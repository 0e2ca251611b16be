"""Jobs, output writing and hashing shared by every recipe."""
import hashlib
import io
import os
import struct
import zlib

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LISTS = os.path.join(ROOT, "lists")


class Job:
    """One unit of work: fn(out_dir, *args) writes every path in outputs (relative to the assets folder).

    sources are (file, package) pairs credited in CREDITS; inputs are extra files whose change
    rebuilds the job (sources are inputs too)."""

    def __init__(self, jid, fn, args, outputs, sources=(), inputs=(), group=""):
        self.id = jid
        self.fn = fn
        self.args = tuple(args)
        self.outputs = list(outputs)
        self.sources = list(sources)
        self.inputs = list(inputs) + [s[0] for s in sources]
        self.group = group or jid.split("/")[0]


def file_stamp(path):
    st = os.stat(path)
    return "%s:%d:%d" % (path, st.st_size, st.st_mtime_ns)


def sha256_file(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def ensure_dir(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)


def _chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))


def png_bytes(img):
    """PNG bytes with only IHDR, IDAT and IEND: no time stamp, no text, fixed compression."""
    img = img.convert("RGBA") if img.mode not in ("RGBA", "RGB") else img
    buf = io.BytesIO()
    img.save(buf, "PNG", compress_level=9, optimize=False)
    data = buf.getvalue()
    out = [data[:8]]
    pos = 8
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        tag = data[pos + 4:pos + 8]
        if tag in (b"IHDR", b"IDAT", b"IEND", b"PLTE", b"tRNS"):
            out.append(data[pos:pos + 12 + length])
        pos += 12 + length
    return b"".join(out)


def write_bytes(out_dir, name, data):
    path = os.path.join(out_dir, name)
    ensure_dir(path)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def save_png(out_dir, name, img):
    write_bytes(out_dir, name + ".png", png_bytes(img))


def save_text(out_dir, name, text):
    write_bytes(out_dir, name, text.encode("utf-8"))


def read_list(name):
    """Rows of a list file in lists/: tab-separated fields, '#' comments and blank lines skipped."""
    rows = []
    with open(os.path.join(LISTS, name), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            rows.append(line.split("\t"))
    return rows


def seed_of(text):
    """A stable 32-bit seed from a name (Python's hash() changes between runs)."""
    return int.from_bytes(hashlib.sha256(text.encode("utf-8")).digest()[:4], "little")
