"""Buttons, panels, cursors, the loading bar and the small controls every screen shares."""
import math

import cairo

from PIL import Image

from cb import style as S
from cb.core import Job, save_png

# Plain buttons the screen scripts label with text: name -> (width, height, colour).
BUTTONS = {
    "big": (300, 72, S.ORANGE),
    "medium": (220, 60, S.ORANGE),
    "small": (150, 48, S.ORANGE),
    "green": (220, 60, S.LEAF),
    "red": (220, 60, S.TOMATO),
    "blue": (220, 60, S.TEAL),
    "round": (64, 64, S.ORANGE),
    "tab": (160, 48, S.SAND),
}
STATES = ("up", "over", "down", "disabled")
# Icon buttons: name -> glyph drawn on a round button.
ICONS = ("close", "prev", "next", "up", "down", "left", "right", "pause", "hint", "sound", "music",
         "menu", "play", "ok", "help")
TOGGLES = ("check", "radio")
TOGGLE_STATES = ("off", "on", "overoff", "overon")


def state_colour(base, state):
    if state == "over":
        return S.lighter(base, 0.25)
    if state == "down":
        return S.darker(base, 0.15)
    if state == "disabled":
        g = sum(base) // 3
        return S.mix((g, g, g), S.GREY, 0.5)
    return base


def button_image(w, h, base, state, r=None):
    pad = 8
    s, ctx = S.canvas(w + 2 * pad, h + 2 * pad)
    dy = 3 if state == "down" else 0
    r = h / 2 if r is None else r
    S.panel(ctx, pad, pad + dy, w, h - 2, state_colour(base, state), r=r, line=3,
            shadow=0 if state == "down" else 5, gloss=state != "disabled")
    img = S.to_pil(s)
    if state == "disabled":
        img.putalpha(img.getchannel("A").point(lambda a: a * 200 // 255))
    return img


def draw_icon(ctx, name, cx, cy, r, colour):
    ctx.set_line_cap(1)
    ctx.set_line_join(1)
    ctx.set_source_rgba(*S.rgb(colour))
    lw = r * 0.28
    ctx.set_line_width(lw)

    def poly(points, fill=True):
        ctx.move_to(cx + points[0][0] * r, cy + points[0][1] * r)
        for x, y in points[1:]:
            ctx.line_to(cx + x * r, cy + y * r)
        if fill:
            ctx.close_path()
            ctx.fill()
        else:
            ctx.stroke()

    arrows = {"next": 0, "right": 0, "play": 0, "down": 90, "prev": 180, "left": 180, "up": 270}
    if name in arrows:
        a = math.radians(arrows[name])
        pts = [(0.55, 0), (-0.35, -0.5), (-0.35, 0.5)]
        poly([(x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a)) for x, y in pts])
    elif name == "close":
        poly([(-0.4, -0.4), (0.4, 0.4)], False)
        poly([(0.4, -0.4), (-0.4, 0.4)], False)
    elif name == "ok":
        poly([(-0.45, 0.0), (-0.1, 0.35), (0.5, -0.4)], False)
    elif name == "pause":
        for x in (-0.22, 0.22):
            ctx.rectangle(cx + (x - 0.12) * r, cy - 0.45 * r, 0.24 * r, 0.9 * r)
        ctx.fill()
    elif name == "menu":
        for y in (-0.35, 0, 0.35):
            poly([(-0.45, y), (0.45, y)], False)
    elif name in ("hint", "help"):
        if name == "hint":  # a light bulb
            ctx.arc(cx, cy - 0.12 * r, 0.38 * r, 0, 2 * math.pi)
            ctx.fill()
            ctx.rectangle(cx - 0.2 * r, cy + 0.22 * r, 0.4 * r, 0.3 * r)
            ctx.fill()
        else:
            ctx.arc(cx, cy - 0.15 * r, 0.3 * r, math.pi, 2.3 * math.pi)
            ctx.line_to(cx, cy + 0.2 * r)
            ctx.stroke()
            ctx.arc(cx, cy + 0.5 * r, lw * 0.6, 0, 2 * math.pi)
            ctx.fill()
    elif name == "sound":
        poly([(-0.5, -0.18), (-0.2, -0.18), (0.15, -0.5), (0.15, 0.5), (-0.2, 0.18), (-0.5, 0.18)])
        ctx.set_line_width(lw * 0.6)
        ctx.arc(cx + 0.15 * r, cy, 0.45 * r, -0.7, 0.7)
        ctx.stroke()
    elif name == "music":
        ctx.arc(cx - 0.25 * r, cy + 0.35 * r, 0.2 * r, 0, 2 * math.pi)
        ctx.fill()
        poly([(-0.07, 0.35), (-0.07, -0.5), (0.45, -0.3)], False)


def icon_button(out, name, state):
    w = h = 64
    img = button_image(w, h, S.ORANGE, state)
    s, ctx = S.canvas(img.width, img.height)
    dy = 3 if state == "down" else 0
    colour = S.CREAM if state != "disabled" else S.lighter(S.GREY, 0.4)
    ctx.save()
    draw_icon(ctx, name, img.width / 2 + 1.5, img.height / 2 + dy + 1.5, 20, S.INK)
    ctx.restore()
    draw_icon(ctx, name, img.width / 2, img.height / 2 + dy - 1, 20, colour)
    img.alpha_composite(S.to_pil(s))
    save_png(out, "buttons/%s_%s" % (name, state), img)


def plain_buttons(out, name, w, h, base):
    for st in STATES:
        save_png(out, "buttons/%s_%s" % (name, st), button_image(w, h, base, st, r=14 if name == "tab" else None))


def toggle_button(out, kind, state):
    on = state.endswith("on")
    over = state.startswith("over")
    size = 40
    pad = 6
    s, ctx = S.canvas(size + 2 * pad, size + 2 * pad)
    base = S.lighter(S.CREAM, 0.2) if not over else S.BUTTER
    if kind == "check":
        S.panel(ctx, pad, pad, size, size - 2, base, r=9, line=3, shadow=4)
    else:
        S.panel(ctx, pad, pad, size, size - 2, base, r=size / 2, line=3, shadow=4)
    if on:
        cx = cy = pad + size / 2
        if kind == "check":
            ctx.set_line_cap(1)
            ctx.set_line_join(1)
            ctx.set_line_width(7)
            ctx.set_source_rgba(*S.rgb(S.LEAF if not over else S.darker(S.LEAF, 0.1)))
            ctx.move_to(cx - 12, cy)
            ctx.line_to(cx - 3, cy + 10)
            ctx.line_to(cx + 14, cy - 14)
            ctx.stroke()
        else:
            ctx.arc(cx, cy - 1, 10, 0, 2 * math.pi)
            ctx.set_source_rgba(*S.rgb(S.TOMATO))
            ctx.fill_preserve()
            ctx.set_source_rgba(*S.rgb(S.INK))
            ctx.set_line_width(2)
            ctx.stroke()
    save_png(out, "buttons/%s_%s" % (kind, state), S.to_pil(s))


def slider(out):
    s, ctx = S.canvas(320, 32)
    S.panel(ctx, 6, 8, 308, 16, S.SAND, r=8, line=2.5, shadow=3, gloss=False)
    save_png(out, "buttons/slider_track", S.to_pil(s))
    for st in ("up", "over"):
        s, ctx = S.canvas(44, 48)
        S.panel(ctx, 4, 4, 34, 38, S.TOMATO if st == "up" else S.lighter(S.TOMATO, 0.25), r=12, line=3, shadow=4)
        save_png(out, "buttons/slider_thumb_%s" % st, S.to_pil(s))


def arrow(out):
    """The bobbing arrow of the level map: points down at the next level."""
    s, ctx = S.canvas(72, 96)
    ctx.move_to(22, 6)
    ctx.line_to(50, 6)
    ctx.line_to(50, 50)
    ctx.line_to(66, 50)
    ctx.line_to(36, 88)
    ctx.line_to(6, 50)
    ctx.line_to(22, 50)
    ctx.close_path()
    ctx.set_source(S.vgrad(ctx, 6, 88, S.BUTTER, S.TOMATO))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(4)
    ctx.set_line_join(1)
    ctx.stroke()
    save_png(out, "buttons/arrow", S.shadowed(S.to_pil(s), 2, 3, 2))


def cursors(out):
    # Hot spot of both: the top-left pixel.
    # The arrow is a colour-keyed picture: hard edges on a magenta (255, 0, 255) background.
    s, ctx = S.canvas(32, 32)
    ctx.set_antialias(cairo.ANTIALIAS_NONE)
    ctx.set_source_rgb(1, 0, 1)
    ctx.paint()
    ctx.move_to(2, 2)
    for x, y in ((2, 24), (8, 19), (12, 28), (16, 26), (12, 17), (20, 17)):
        ctx.line_to(x, y)
    ctx.close_path()
    ctx.set_source(S.vgrad(ctx, 2, 28, S.BUTTER, S.ORANGE))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(2)
    ctx.set_line_join(1)
    ctx.stroke()
    save_png(out, "cursor/cursor", S.to_pil(s))
    # The pointing hand, finger tip at the top-left.
    s, ctx = S.canvas(32, 32)
    ctx.set_line_join(1)
    ctx.move_to(3, 1)
    ctx.curve_to(7, 0, 9, 2, 9, 5)
    ctx.line_to(9, 12)
    ctx.curve_to(14, 10, 22, 10, 25, 14)
    ctx.curve_to(28, 18, 27, 25, 24, 30)
    ctx.line_to(12, 30)
    ctx.curve_to(8, 26, 4, 22, 2, 17)
    ctx.curve_to(1, 14, 4, 13, 6, 16)
    ctx.line_to(3, 4)
    ctx.close_path()
    ctx.set_source(S.vgrad(ctx, 0, 30, S.CREAM, S.SAND))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(2)
    ctx.stroke()
    for x in (13, 18):
        ctx.move_to(x, 13)
        ctx.line_to(x, 19)
    ctx.set_line_width(1.2)
    ctx.stroke()
    save_png(out, "cursor/thumb", S.to_pil(s))


def loading_bar(out):
    """The progress bar picture: revealed from the left while assets load (1000 x 40)."""
    w, h = 1000, 40
    s, ctx = S.canvas(w, h)
    S.round_rect(ctx, 2, 2, w - 4, h - 4, 18)
    ctx.set_source(S.vgrad(ctx, 0, h, S.BUTTER, S.ORANGE))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    for x in range(-40, w + 40, 36):  # candy stripes
        ctx.move_to(x, h)
        ctx.line_to(x + 18, h)
        ctx.line_to(x + 38, 0)
        ctx.line_to(x + 20, 0)
        ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.25)
    ctx.fill()
    ctx.rectangle(0, 4, w, 12)
    ctx.set_source_rgba(1, 1, 1, 0.3)
    ctx.fill()
    ctx.restore()
    S.round_rect(ctx, 2, 2, w - 4, h - 4, 18)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(3)
    ctx.stroke()
    save_png(out, "backgrounds/loadingbarover", S.to_pil(s))
    s, ctx = S.canvas(w + 16, h + 16)
    S.panel(ctx, 4, 4, w + 8, h + 6, S.darker(S.SAND, 0.35), r=22, line=3, shadow=4, gloss=False)
    save_png(out, "backgrounds/loadingbarback", S.to_pil(s))


def panels(out):
    """Window frames for pop-ups and dialogs, in the sizes the screens use."""
    for name, w, h, c in (("popup", 560, 380, S.CREAM), ("popup_small", 420, 260, S.CREAM),
                          ("dialog", 640, 480, S.CREAM), ("plaque", 360, 90, S.SAND),
                          ("banner", 600, 96, S.TOMATO), ("tooltip", 300, 80, S.BUTTER),
                          ("message_window", 420, 150, S.CREAM), ("textfield", 360, 52, S.WHITE),
                          ("result", 214, 566, S.CREAM)):
        s, ctx = S.canvas(w + 16, h + 16)
        S.panel(ctx, 6, 4, w, h, c, r=26 if h > 100 else 18, line=4, shadow=8, gloss=name != "textfield")
        if h > 200:  # a lighter inner sheet
            S.round_rect(ctx, 30, 28, w - 48, h - 48, 16)
            ctx.set_source_rgba(1, 1, 1, 0.45)
            ctx.fill()
        save_png(out, "backgrounds/panel_" + name, S.to_pil(s))


def jobs():
    js = [Job("ui/buttons/" + n, plain_buttons, (n,) + BUTTONS[n],
              ["buttons/%s_%s.png" % (n, st) for st in STATES]) for n in BUTTONS]
    js += [Job("ui/icons/%s_%s" % (n, st), icon_button, (n, st), ["buttons/%s_%s.png" % (n, st)])
           for n in ICONS for st in STATES]
    js += [Job("ui/toggles/%s_%s" % (k, st), toggle_button, (k, st), ["buttons/%s_%s.png" % (k, st)])
           for k in TOGGLES for st in TOGGLE_STATES]
    js.append(Job("ui/slider", slider, (), ["buttons/slider_track.png", "buttons/slider_thumb_up.png",
                                            "buttons/slider_thumb_over.png"]))
    js.append(Job("ui/arrow", arrow, (), ["buttons/arrow.png"]))
    js.append(Job("ui/cursors", cursors, (), ["cursor/cursor.png", "cursor/thumb.png"]))
    js.append(Job("ui/loadingbar", loading_bar, (), ["backgrounds/loadingbarover.png",
                                                     "backgrounds/loadingbarback.png"]))
    js.append(Job("ui/panels", panels, (), ["backgrounds/panel_%s.png" % n for n in (
        "popup", "popup_small", "dialog", "plaque", "banner", "tooltip", "message_window", "textfield", "result")]))
    return js
