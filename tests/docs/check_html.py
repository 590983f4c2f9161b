#!/usr/bin/env python3
"""Checks an HTML page as a strict reader takes it.

check_html.py FILE   exit 0 when the page parses as HTML5 without a single
                     parse error (html5lib, strict) and declares the encoding
                     it is written in; otherwise says why on standard error.
Exit 3 when html5lib is missing.
"""
import re
import sys

try:
    import html5lib
except ImportError:
    sys.exit(3)


def declared_encoding(document):
    for meta in document.iter("meta"):
        if meta.get("charset"):
            return meta.get("charset").lower()
        m = re.search(r"charset=([\w-]+)", meta.get("content") or "", re.I)
        if (meta.get("http-equiv") or "").lower() == "content-type" and m:
            return m.group(1).lower()
    return None


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        # From the bytes: the parser finds the encoding as a browser does.
        document = parser.parse(data)
    except html5lib.html5parser.ParseError as error:
        return f"parse error: {error}"
    declared = declared_encoding(document)
    if declared is None:
        return "no encoding declared"
    found = parser.documentEncoding
    if found != declared and not (declared == "utf-8" and found == "utf-8-sig"):
        return f"declares {declared}, read as {found}"
    try:
        data.decode(declared)
    except (UnicodeDecodeError, LookupError) as error:
        return f"not {declared}: {error}"
    return None


if __name__ == "__main__":
    problem = main(sys.argv[1])
    if problem:
        sys.exit(problem)
