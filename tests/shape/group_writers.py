#!/usr/bin/env python3
"""Each group of AppContext has one owner that writes it: the ownership table of
docs/architecture.md ("Who owns what") names the group, its type and the folders that write it, and
this check holds the code to it. Outside its writers, no line of the program may
- assign to, count, reset, clear or append to a member of the group through the context
  (`ctx.tunnel.logPath = ...`, `ctx.devices.records.clear()`, `ctx.deployment = ...`), nor
- name the group's type as a reference or pointer that is not const (`TunnelState&`), since that is
  how a narrowed function would write it.
Its readers take it by const reference or read it through the context. Usage: group_writers.py ROOT"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shape_sources import report, source_files  # noqa: E402

TABLE_HEADING = "## Who owns what"
_BACKTICKED = re.compile(r"`([^`]+)`")
_MUTATORS = r"reset|append|clear|store|removeFirst|removeAt|insert|remove|push_back|emplace_back|swap|prepend"


class Group:
    def __init__(self, member, type_name, writers, declared_as):
        self.member = member          # the AppContext member: "tunnel"
        self.type_name = type_name    # its type: "TunnelState"
        self.writers = writers        # folders that may write it: ["tunnel/"]
        self.declared_as = declared_as  # the type the table gives, backticked or not
        context = r"\b(?:ctx|context|m_ctx)(?:\.|->)"
        field = r"(?:\.[A-Za-z_]\w*)*"
        self.write = re.compile(
            rf"{context}{member}\b{field}\s*(?:=(?!=)|\+=|-=|\|=|&=|\+\+|--)"
            rf"|(?:\+\+|--)\s*{context}{member}\b"
            rf"|{context}{member}\b{field}(?:\.|->)(?:{_MUTATORS})\(")
        self.mutable_reference = re.compile(rf"(?<!const )\b{type_name}\s*[&*]") if type_name else None

    def may_write(self, path):
        return any(path.startswith(folder) for folder in self.writers)


def ownership_table(root):
    """The groups of the table under TABLE_HEADING: the rows whose first cell names an AppContext
    member (`AppContext::tunnel`) and whose second its type."""
    path = os.path.join(root, "docs", "architecture.md")
    with open(path, encoding="utf-8") as text:
        lines = text.read().splitlines()
    try:
        start = lines.index(TABLE_HEADING)
    except ValueError:
        raise SystemExit(f"{path}: no section {TABLE_HEADING!r}")
    groups = []
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 3:
            continue
        member = _BACKTICKED.findall(cells[0])
        if not member or not member[0].startswith("AppContext::"):
            continue
        # A value (backticks left off) is made by its reader: only its assignments are checked.
        type_name = (_BACKTICKED.findall(cells[1]) or [None])[0]
        declared_as = re.match(r"`?(\w+)", cells[1])
        writers = [token for token in _BACKTICKED.findall(cells[2]) if token.endswith("/")]
        if not writers:
            raise SystemExit(f"{path}: the row of {member[0]} names no folder that writes it")
        groups.append(Group(member[0][len("AppContext::"):], type_name, writers,
                            declared_as.group(1) if declared_as else ""))
    if not groups:
        raise SystemExit(f"{path}: the section {TABLE_HEADING!r} holds no group")
    return groups


def context_members(root):
    """{member: type} of the state AppContext declares (its reference members are services)."""
    path = os.path.join(root, "common", "app_context.h")
    with open(path, encoding="utf-8") as text:
        body = re.search(r"\bstruct AppContext\s*\{(.*?)\n\};", text.read(), re.S)
    if not body:
        raise SystemExit(f"{path}: no struct AppContext")
    members = {}
    for line in body.group(1).splitlines():
        declaration = re.match(r"\s*([\w:<>]+)\s+(\w+)\s*(?:\{[^}]*\})?;", code_of(line))
        if declaration:
            members[declaration.group(2)] = declaration.group(1)
    return members


def table_against_code(root, groups):
    """The table's rows and AppContext's members, one for one, with the same types."""
    members = context_members(root)
    rows = {group.member: group for group in groups}
    for member, declared in members.items():
        if member not in rows:
            yield f"docs/architecture.md: AppContext::{member} ({declared}) has no row in {TABLE_HEADING[3:]!r}"
        elif rows[member].declared_as != declared:
            yield (f"docs/architecture.md: the row of AppContext::{member} gives {rows[member].declared_as}, "
                   f"common/app_context.h declares {declared}")
    for member in rows:
        if member not in members:
            yield f"docs/architecture.md: AppContext has no member {member} (its row names a group that is gone)"


def code_of(line):
    """The line without a trailing // comment (a whole comment line gives nothing)."""
    return line.split("//", 1)[0]


def defines(text, type_name):
    return bool(type_name) and re.search(rf"\b(?:struct|class)\s+{type_name}\b[^;]*\{{", text) is not None


def offences(root):
    groups = ownership_table(root)
    yield from table_against_code(root, groups)
    for path in source_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            lines = text.read().splitlines()
        whole = "\n".join(lines)
        # Where a group's type is defined (common/app_context.h, common/login_session.h), it names itself.
        checked = [group for group in groups
                   if not group.may_write(path) and not defines(whole, group.type_name)]
        for number, line in enumerate(lines, 1):
            code = code_of(line)
            for group in checked:
                if group.write.search(code):
                    yield f"{path}:{number}: writes AppContext::{group.member}: {line.strip()}"
                elif group.mutable_reference and group.mutable_reference.search(code):
                    yield f"{path}:{number}: takes {group.type_name} to change it: {line.strip()}"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    return report(list(offences(root)),
                  "writes from outside a group's owner: ask the owner's function instead (docs/architecture.md, "
                  f"{TABLE_HEADING[3:]})",
                  "every group of AppContext is written only by its owner")


if __name__ == "__main__":
    sys.exit(main())
