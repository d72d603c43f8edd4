#!/usr/bin/env python3
"""Reads report pages with html5lib as a browser would and names what is wrong.

usage: check_report_html.py [--single] [--text TEXT]... PAGE...

Every page must parse without error, except the notice about its old doctype
(and, with --single, each "</p>" that follows a table, which the single
document writes for its word processor). No page may hold a "script" or "i"
element, every --text must show in some page, and every link with a fragment
must name an anchor ("a name" or an id) in the page it points to. Prints one
line per problem and exits 1 when there is any.
"""
import os
import sys
import urllib.parse

import html5lib

NS = "{http://www.w3.org/1999/xhtml}"


def main(argv):
    single = False
    texts = []
    pages = []
    args = iter(argv)
    for arg in args:
        if arg == "--single":
            single = True
        elif arg == "--text":
            texts.append(next(args))
        else:
            pages.append(arg)

    problems = []
    anchors = {}
    links = []
    shown = ""
    for page in pages:
        parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"))
        with open(page, "rb") as f:
            data = f.read()
        try:
            data.decode("utf-8")
        except UnicodeDecodeError as e:
            problems.append(f"{page}: not UTF-8: {e}")
        root = parser.parse(data, transport_encoding="utf-8")
        for position, code, values in parser.errors:
            if code == "unknown-doctype":
                continue
            if single and code == "unexpected-end-tag" and values.get("name") == "p":
                continue
            problems.append(f"{page}:{position[0]}:{position[1]}: {code} {values}")
        names = set()
        for element in root.iter():
            tag = element.tag.replace(NS, "") if isinstance(element.tag, str) else ""
            if tag in ("script", "i"):
                problems.append(f"{page}: holds a {tag} element")
            if tag == "a" and element.get("name") is not None:
                names.add(element.get("name"))
            if element.get("id") is not None:
                names.add(element.get("id"))
            if tag in ("a", "area") and element.get("href"):
                links.append((page, element.get("href")))
        anchors[os.path.basename(page)] = names
        shown += "".join(root.itertext())

    for text in texts:
        if text not in shown:
            problems.append(f"text not shown: {text!r}")
    for page, href in links:
        target, _, fragment = href.partition("#")
        if not fragment:
            continue
        target = os.path.basename(urllib.parse.unquote(target)) if target else os.path.basename(page)
        if target not in anchors:
            problems.append(f"{page}: link {href!r} to a page that was not checked")
        elif fragment not in anchors[target]:
            problems.append(f"{page}: link {href!r} names no anchor of {target}")

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
