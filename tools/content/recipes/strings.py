"""The build's "strings.xml": the committed table followed by the generated rows (comic texts, object names)."""
import os

from cb.core import Job, LISTS, ROOT, read_list, save_text
from recipes.comics import string_key

SOURCE = os.path.normpath(os.path.join(ROOT, "..", "..", "assets", "strings.xml"))


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def row(key, text):
    return ('<Row><Cell><Data ss:Type="String">%s</Data></Cell><Cell><Data ss:Type="String">%s</Data></Cell></Row>\n'
            % (escape(key), escape(text)))


def generated_rows():
    rows = [row(string_key(page, int(panel)), text) for page, panel, _, text in read_list("comics.txt")]
    if os.path.exists(os.path.join(LISTS, "objects.txt")):
        rows += [row("dn_" + r[0], r[-1]) for r in read_list("objects.txt")]
    return rows


def strings(out):
    with open(SOURCE, encoding="utf-8") as f:
        text = f.read()
    end = text.rfind("</Table>")
    if end < 0:
        raise ValueError("%s has no </Table>" % SOURCE)
    save_text(out, "strings.xml", text[:end] + "".join(generated_rows()) + text[end:])


def jobs():
    inputs = [SOURCE, os.path.join(LISTS, "comics.txt")]
    if os.path.exists(os.path.join(LISTS, "objects.txt")):
        inputs.append(os.path.join(LISTS, "objects.txt"))
    return [Job("strings", strings, (), ["strings.xml"], inputs=inputs)]
