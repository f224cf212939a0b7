"""Reading and writing the game's gettext catalogues (po/), for the scripts
beside this file. Only what the game's catalogues use: msgctxt keys,
translator notes (#.), references (#:), flags (#,), plural forms."""

import re

_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\"}


def unquote(text):
    text = text.strip()
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise ValueError("a quoted string expected: " + text)
    return re.sub(r'\\(.)', lambda m: _ESCAPES[m.group(1)], text[1:-1])


def quote(text):
    """A PO string, one line per line of the text, as msgmerge writes them."""
    def esc(s):
        return s.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    if "\n" not in text.rstrip("\n"):
        return '"' + esc(text).replace("\n", "\\n") + '"'
    parts = text.split("\n")
    lines = ['""']
    for i, part in enumerate(parts):
        last = i == len(parts) - 1
        if last and part == "":
            break
        lines.append('"' + esc(part) + ("" if last else "\\n") + '"')
    return "\n".join(lines)


class Entry:
    def __init__(self):
        self.notes = []       # #. lines, without the marker
        self.references = []  # #: lines
        self.flags = []
        self.other = []       # other comment lines, kept as they are
        self.context = None
        self.msgid = ""
        self.plural = None
        self.strings = []     # msgstr or msgstr[0..]
        self.obsolete = []    # raw #~ lines

    @property
    def fuzzy(self):
        return "fuzzy" in self.flags

    def text(self):
        out = ["#. " + n if n else "#." for n in self.notes]
        out += ["#: " + r for r in self.references]
        out += self.other
        if self.flags:
            out.append("#, " + ", ".join(self.flags))
        if self.obsolete:
            return "\n".join(out + self.obsolete)
        if self.context is not None:
            out.append("msgctxt " + quote(self.context))
        out.append("msgid " + quote(self.msgid))
        if self.plural is not None:
            out.append("msgid_plural " + quote(self.plural))
            for i, s in enumerate(self.strings):
                out.append("msgstr[%d] %s" % (i, quote(s)))
        else:
            out.append("msgstr " + quote(self.strings[0] if self.strings else ""))
        return "\n".join(out)


def parse(path):
    """The entries of a catalogue, header first; raises ValueError with the
    line number on anything it cannot read."""
    entries, entry, target = [], Entry(), None
    started = False

    def flush():
        nonlocal entry, started, target
        if started:
            entries.append(entry)
        entry, started, target = Entry(), False, None

    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            stripped = line.strip()
            try:
                if not stripped:
                    flush()
                elif stripped.startswith("#~"):
                    entry.obsolete.append(stripped)
                    started = True
                elif stripped.startswith("#."):
                    entry.notes.append(stripped[2:].strip())
                elif stripped.startswith("#:"):
                    entry.references.append(stripped[2:].strip())
                elif stripped.startswith("#,"):
                    entry.flags += [f.strip() for f in stripped[2:].split(",") if f.strip()]
                elif stripped.startswith("#"):
                    entry.other.append(stripped)
                elif stripped.startswith('"'):
                    if target is None:
                        raise ValueError("a string continues nothing")
                    kind, index = target
                    value = unquote(stripped)
                    if kind == "strings":
                        entry.strings[index] += value
                    else:
                        setattr(entry, kind, getattr(entry, kind) + value)
                else:
                    keyword, _, value = stripped.partition(" ")
                    if keyword in ("msgctxt", "msgid") and (entry.msgid or entry.strings
                                                            or (keyword == "msgctxt"
                                                                and entry.context)):
                        if entry.strings:
                            flush()
                    started = True
                    if keyword == "msgctxt":
                        entry.context, target = unquote(value), ("context", 0)
                    elif keyword == "msgid":
                        entry.msgid, target = unquote(value), ("msgid", 0)
                    elif keyword == "msgid_plural":
                        entry.plural, target = unquote(value), ("plural", 0)
                    elif keyword.startswith("msgstr"):
                        entry.strings.append(unquote(value))
                        target = ("strings", len(entry.strings) - 1)
                    else:
                        raise ValueError("unknown keyword " + keyword)
            except (ValueError, KeyError) as e:
                raise ValueError("%s:%d: %s" % (path, number, e)) from None
    flush()
    return entries


def write(path, entries):
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n\n".join(e.text() for e in entries) + "\n")


def by_key(entries):
    """The game's entries (those with a msgctxt) by key."""
    return {e.context: e for e in entries if e.context is not None and not e.obsolete}


def header(entries):
    return next((e for e in entries if e.context is None and e.msgid == "" and not e.obsolete),
                None)


def plural_count(entries):
    h = header(entries)
    m = re.search(r"nplurals\s*=\s*(\d+)", h.strings[0] if h and h.strings else "")
    return int(m.group(1)) if m else 2
