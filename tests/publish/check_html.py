#!/usr/bin/python3
"""Checks the pages of a web album as a browser reads them.

Every .htm/.html file below the folder is parsed by html5lib with no
encoding hint. Reported are: parse errors other than the missing DOCTYPE
and IMAGE read as img; an encoding other than windows-1252; attributes the
album does not write; images with attributes other than SRC and BORDER;
an href, src or background that does not lead to a file that exists.
The last line is "pages: N". Exit status 1 when anything was reported.
"""
import os
import sys
import urllib.parse

import html5lib

ATTRIBUTES = {
    "href", "src", "border", "width", "name", "content", "background", "bgcolor", "text", "link", "alink",
    "vlink", "size",
}


def allowed(error, data):
    if error == "expected-doctype-but-got-start-tag":
        return True
    return error == "unexpected-start-tag-treated-as" and data == {"originalName": "image", "newName": "img"}


def target_exists(page, url):
    parts = urllib.parse.urlsplit(url)
    if parts.scheme in ("http", "https"):
        return True
    if parts.scheme == "file":
        return os.path.isfile(urllib.parse.unquote(parts.path))
    if parts.scheme or parts.netloc:
        return False
    path = os.path.join(os.path.dirname(page), urllib.parse.unquote(parts.path))
    return os.path.isfile(path)


def check(page, problems):
    with open(page, "rb") as f:
        data = f.read()
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"), namespaceHTMLElements=False)
    document = parser.parse(data, useChardet=False)
    if parser.documentEncoding != "windows-1252":
        problems.append(f"{page}: read as {parser.documentEncoding}")
    for position, error, info in parser.errors:
        if not allowed(error, info):
            problems.append(f"{page}:{position[0]}:{position[1]}: {error} {info}")
    for element in document.iter():
        for name, value in element.attrib.items():
            if name not in ATTRIBUTES:
                problems.append(f"{page}: <{element.tag}> has the attribute {name}")
        if element.tag == "img" and set(element.attrib) != {"src", "border"} and set(element.attrib) != {"src"}:
            problems.append(f"{page}: image with {sorted(element.attrib)}")
        for name in ("href", "src", "background"):
            value = element.attrib.get(name)
            if value is None or (name == "background" and value == ""):
                continue
            if not target_exists(page, value):
                problems.append(f"{page}: {name}={value!r} leads nowhere")


def main():
    problems = []
    pages = 0
    for root, _, files in os.walk(sys.argv[1]):
        for name in sorted(files):
            if name.lower().endswith((".htm", ".html")):
                pages += 1
                check(os.path.join(root, name), problems)
    for problem in problems:
        print(problem)
    print(f"pages: {pages}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
