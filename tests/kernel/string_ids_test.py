#!/usr/bin/env python3
"""Every string id the program uses has its text in the string table.

The ids are gathered from the sources in two ways:
  * calls of the services that take a message or string id, with an argument
    that is a number or a named constant (a message id n stands for string
    n + 1, a status hint n for string 720 + n);
  * the families the program computes (hint lines by window kind, key bars,
    window titles, load messages and load details, menu command hints), each
    listed below with where its members come from.
The test fails with the ids that have no text and where they are used.

Usage: string_ids_test.py [project top folder]
"""

import os
import re
import sys
import unittest

TOP = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
SOURCE_FOLDERS = ["kernel", "symbols", "debug", "access", "link", "isa", "ui", "tools"]

# Services by how their argument (the first unless named) becomes a string id.
MESSAGE_CALLS = {"CmdError", "MacroError", "PrintMessage", "LoadMessage", "ReportMessage", "DeferredErrorFor",
                 "ShowErrorBox"}
STRING_CALLS = {"StringText", "LoadResourceString"}
HINT_BASE = 720  # SetError kinds 1 and 5 show string 720 + code
LINK_TEXT_MESSAGE = 0xFFFF
ERROR_KINDS = {"Message": "message", "Quiet": "message", "Hint": "hint", "HintText": "hint"}
NUMBERED_KINDS = {"0": "message", "3": "message", "1": "hint", "5": "hint"}


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def sources():
    for folder in SOURCE_FOLDERS:
        for root, _, files in os.walk(os.path.join(TOP, folder)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(root, name)
                    yield os.path.relpath(path, TOP), read(path)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def string_table():
    ids = set()
    for line in read(os.path.join(TOP, "resources", "strings.txt")).splitlines():
        if line and not line.startswith("#"):
            ids.add(int(line.split("\t", 1)[0]))
    return ids


NUMBER = r"-?(?:0[xX][0-9A-Fa-f]+|\d+)"


def constants(texts):
    """Named integer constants: enumerators, constexpr values and #defines."""
    found = {}

    def add(name, value):
        found.setdefault(name, set()).add(int(value, 0))

    for text in texts:
        for body in re.findall(r"\benum\b[^{;]*\{([^}]*)\}", text):
            for name, value in re.findall(r"\b([A-Za-z_]\w*)\s*=\s*(" + NUMBER + r")\s*(?=,|$)", body):
                add(name, value)
        for name, value in re.findall(r"\bconstexpr\b[^=;(]*?\b([A-Za-z_]\w*)\s*=\s*(" + NUMBER + r")\s*;", text):
            add(name, value)
        for name, value in re.findall(r"^#define\s+([A-Za-z_]\w*)\s+(" + NUMBER + r")\b", text, flags=re.M):
            add(name, value)
    return found


def call_arguments(text, name):
    """The argument lists of every call of name, split at top-level commas."""
    for match in re.finditer(r"(?<![\w.>:])" + name + r"\s*\(", text):
        depth, start, args, i = 1, match.end(), [], match.end()
        while i < len(text) and depth:
            c = text[i]
            if c in "([{":
                depth += 1
            elif c in ")]}":
                depth -= 1
            elif c == "," and depth == 1:
                args.append(text[start:i].strip())
                start = i + 1
            i += 1
        args.append(text[start:i - 1].strip())
        yield text.count("\n", 0, match.start()) + 1, args


def values_of(expression, named):
    """The values an argument may have: a number, a named constant, either
    branch of a choice, through casts and wrapping constructors; none when
    the value depends on anything else."""
    e = expression.strip()
    while True:
        cast = re.fullmatch(r"(?:static_cast<[^<>]*>|[\w:]+)\s*[({](.*)[)}]", e, flags=re.S)
        if not cast:
            break
        e = cast.group(1).strip()
    choice = re.fullmatch(r"[^?]*\?([^:]*):(.*)", e, flags=re.S)
    if choice:
        return values_of(choice.group(1), named) | values_of(choice.group(2), named)
    if re.fullmatch(NUMBER, e):
        return {int(e, 0)}
    if re.fullmatch(r"[A-Za-z_]\w*", e) and e in named:
        return set(named[e])
    return set()


def used_by_calls(files, named):
    """(string id, where) for each id passed to a service."""
    used = []
    for path, text in files:
        for name in MESSAGE_CALLS:
            for line, args in call_arguments(text, name):
                for value in values_of(args[0], named):
                    # ShowErrorBox 0 shows the text it is given; message 0xFFFF
                    # stands for the link's own text.
                    if not (name == "ShowErrorBox" and value == 0) and value != LINK_TEXT_MESSAGE:
                        used.append((value + 1, f"{path}:{line} {name}"))
        for name in STRING_CALLS:
            for line, args in call_arguments(text, name):
                for value in values_of(args[0], named):
                    used.append((value, f"{path}:{line} {name}"))
        for name in ("SetError", "ShowStatusMessage"):
            for line, args in call_arguments(text, name):
                if len(args) == 1:  # the window side's status hint, by string id
                    kind = "string"
                elif len(args) == 2:
                    word = args[1].split("::")[-1].strip()
                    kind = ERROR_KINDS.get(word) or NUMBERED_KINDS.get(word)
                else:
                    kind = None
                if kind is None:
                    continue
                for value in values_of(args[0], named):
                    string = value + 1 if kind == "message" else value + HINT_BASE if kind == "hint" else value
                    used.append((string, f"{path}:{line} {name}"))
    return used


def enum_values(text, enum_name):
    body = re.search(r"\benum\b[^{;]*\b" + enum_name + r"\b[^{;]*\{([^}]*)\}", text).group(1)
    return {name: int(value, 0) for name, value in
            re.findall(r"\b([A-Za-z_]\w*)\s*=\s*(" + NUMBER + r")", body)}


def used_by_families(named):
    """(string id, where) for the ids the program computes."""
    used = []
    # Key-hint lines of the status bar: 700 + window kind 0 to 9, 710 + the
    # key bar (plain, Ctrl, Shift) for the command and code windows, 713 the
    # window-switch hint (ui/windows/qv_window.cpp, ui/console/gui_requests.cpp).
    used += [(700 + n, "status hint line") for n in range(14)]
    # Window titles: 950 + window kind 0 to 12 (ui/frame/main_frame.cpp).
    used += [(950 + kind, "window title") for kind in range(13)]
    # Load messages: message code + 42 for every load error code
    # (symbols/readers/load_result.h).
    codes = enum_values(strip_comments(read(os.path.join(TOP, "symbols", "readers", "load_result.h"))), "LoadErrorCode")
    used += [(code + 43, "load message of " + name) for name, code in codes.items() if code != 0]
    # Load details: 2000 + every detail (symbols/readers/load_detail.h).
    details = enum_values(strip_comments(read(os.path.join(TOP, "symbols", "readers", "load_detail.h"))), "LoadDetail")
    used += [(2000 + value, "load detail " + name) for name, value in details.items() if value != 0]
    # Menu commands: the status bar shows the hint of the item's id
    # (ui/framework/mdi.cpp), for every item of every menu resource.
    rc = read(os.path.join(TOP, "resources", "melotax.rc"))
    for item in re.findall(r"MENUITEM\s+\"[^\"]*\"\s*,\s*(\w+)", rc):
        for value in values_of(item, named):
            used.append((value, "menu item " + item))
    # The code window's view switch and jump items take these labels
    # (ui/frame/main_frame.cpp).
    used += [(label, "code window menu label") for label in (1001, 1002, 1003, 1004)]
    return used


class StringIdsTest(unittest.TestCase):
    def test_every_id_used_has_a_text(self):
        files = [(path, strip_comments(text)) for path, text in sources()]
        named = constants(text for _, text in files)
        named.update(constants([read(os.path.join(TOP, "resources", "resource_ids.h"))]))
        table = string_table()
        used = used_by_calls(files, named) + used_by_families(named)
        self.assertGreater(len(used), 100, "the scan found too few uses to be trusted")
        missing = sorted({(string, where) for string, where in used if string not in table})
        self.assertEqual(missing, [], "string ids used but absent from resources/strings.txt:\n" +
                         "\n".join(f"  {string}  ({where})" for string, where in missing))

    def test_the_scan_reads_calls_through_names_casts_and_choices(self):
        named = {"kMsgBadData": {1}, "MsgDataError": {1}, "kMsgAreaFull": {45}}
        text = ("CmdError(kMsgBadData);\nSetError(2, ErrorKind::Hint);\n"
                "CmdError(result == 45 ? kMsgAreaFull : MessageId{MsgDataError});\n"
                "ShowStatusMessage(kMessageSyscallOn, 5);\nStringText(static_cast<std::uint16_t>(803));\n")
        used = sorted(string for string, _ in used_by_calls([("x.cpp", text)], dict(named, kMessageSyscallOn={14})))
        self.assertEqual(used, [2, 2, 46, 722, 734, 803])


if __name__ == "__main__":
    unittest.main()
