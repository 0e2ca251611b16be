"""Clip art from Debian's openclipart-svg, rasterised with rsvg-convert."""
import hashlib
import io
import os
import re
import subprocess

from PIL import Image

CLIPART = "/usr/share/openclipart/svg"
PACKAGE = "openclipart-svg"
# Where rendered pictures are kept between jobs (build.py sets it to a folder beside its output):
# the forty scenes draw the same few hundred pictures over two thousand times.
CACHE_ENV = "LF_CLIPART_CACHE"
_memo = {}


def path(rel):
    return os.path.join(CLIPART, rel)


def source(rel):
    return (path(rel), PACKAGE)


def render(rel, w, h, pad=0):
    """The picture fitted inside w x h (aspect kept, centred, transparent margin of pad pixels).
    Kept in memory and, when the cache folder is set, on disk: a picture is the same every time."""
    key = (rel, w, h, pad)
    if key in _memo:
        return _memo[key].copy()
    img = _cached(rel, w, h, pad)
    if w * h <= 256 * 256:   # the small ones come back often; a worker keeps them
        _memo[key] = img.copy()
    return img


def _cached(rel, w, h, pad):
    folder = os.environ.get(CACHE_ENV)
    if not folder:
        return _render(rel, w, h, pad)
    st = os.stat(path(rel))
    name = hashlib.sha256(repr((rel, w, h, pad, st.st_size, st.st_mtime_ns)).encode()).hexdigest()[:32]
    file = os.path.join(folder, name + ".png")
    try:
        with Image.open(file) as img:
            img.load()
            if img.mode == "RGBA" and img.size == (w, h):
                return img
    except (OSError, ValueError):
        pass
    img = _render(rel, w, h, pad)
    os.makedirs(folder, exist_ok=True)
    tmp = "%s.%d.tmp" % (file, os.getpid())
    img.save(tmp, "PNG", compress_level=1)
    os.replace(tmp, file)
    return img


def _render(rel, w, h, pad):
    iw, ih = max(1, w - 2 * pad), max(1, h - 2 * pad)
    # Render large enough, then trim to the drawn pixels so the art fills its box.
    data = subprocess.run(["rsvg-convert", "-w", str(iw * 2), "-h", str(ih * 2), "-a", path(rel)],
                          check=True, capture_output=True).stdout
    img = Image.open(io.BytesIO(data)).convert("RGBA")
    box = img.getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox()
    if box:
        img = img.crop(box)
    scale = min(iw / img.width, ih / img.height)
    nw, nh = max(1, round(img.width * scale)), max(1, round(img.height * scale))
    img = img.resize((nw, nh), Image.LANCZOS)
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.alpha_composite(img, ((w - nw) // 2, (h - nh) // 2))
    return out


_TITLE = re.compile(r"<dc:title>([^<]*)</dc:title>")


def title(rel):
    with open(path(rel), encoding="utf-8", errors="replace") as f:
        m = _TITLE.search(f.read(200000))
    return m.group(1).strip() if m else ""
