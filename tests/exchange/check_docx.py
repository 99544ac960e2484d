#!/usr/bin/env python3
"""Reads a written DOCX package with namespace-aware parsers, apart from the program's own engine.

  check_docx.py FILE.docx

Prints a JSON object: "paragraphs", the text of each unit of the body (a paragraph, or a table's text),
and "problems", whatever makes the package unsound: XML that does not parse, a main part that is not
w:document with a w:body, a relationship id used in the body that is not there, a related part missing
from the package, a part without a content type.
"""
import json
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PR = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"


def text_of(element):
    return "".join(t.text or "" for t in element.iter("{%s}t" % W))


def main(path):
    problems = []
    paragraphs = []
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        types = ET.fromstring(z.read("[Content_Types].xml"))
        defaults = {d.get("Extension").lower() for d in types.findall("{%s}Default" % CT)}
        overrides = {o.get("PartName").lstrip("/") for o in types.findall("{%s}Override" % CT)}
        for name in names:
            if name.endswith("/") or name == "[Content_Types].xml":
                continue
            if name not in overrides and name.rsplit(".", 1)[-1].lower() not in defaults:
                problems.append("no content type for " + name)

        rels_root = ET.fromstring(z.read("_rels/.rels"))
        main_part = None
        for rel in rels_root.findall("{%s}Relationship" % PR):
            if rel.get("Type").endswith("/officeDocument"):
                main_part = rel.get("Target").lstrip("/")
        if main_part not in names:
            problems.append("no main document part")
            print(json.dumps({"paragraphs": paragraphs, "problems": problems}, ensure_ascii=False))
            return 0

        for name in names:
            if name.endswith(".xml") or name.endswith(".rels"):
                try:
                    ET.fromstring(z.read(name))
                except ET.ParseError as e:
                    problems.append("%s does not parse: %s" % (name, e))

        folder = posixpath.dirname(main_part)
        rels_name = posixpath.join(folder, "_rels", posixpath.basename(main_part) + ".rels")
        ids = {}
        if rels_name in names:
            for rel in ET.fromstring(z.read(rels_name)).findall("{%s}Relationship" % PR):
                ids[rel.get("Id")] = rel
                if rel.get("TargetMode") == "External":
                    continue
                target = posixpath.normpath(posixpath.join(folder, rel.get("Target")))
                if target not in names:
                    problems.append("related part %s is missing" % target)

        document = ET.fromstring(z.read(main_part))
        if document.tag != "{%s}document" % W:
            problems.append("the main part is " + document.tag)
        body = document.find("{%s}body" % W)
        if body is None:
            problems.append("no w:body")
        else:
            for element in body.iter():
                for attribute, value in element.attrib.items():
                    if attribute.startswith("{%s}" % R) and value not in ids:
                        problems.append("relationship %s is not there" % value)
            for unit in body:
                if unit.tag in ("{%s}p" % W, "{%s}tbl" % W):
                    paragraphs.append(text_of(unit))
    print(json.dumps({"paragraphs": paragraphs, "problems": problems}, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
