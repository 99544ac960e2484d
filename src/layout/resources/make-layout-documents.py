#!/usr/bin/python3
"""Writes the two small documents typesetting prints from, as Word 2013 and later save them:

    DaTiTou.docx   the score box printed above each type section of a paper ("得 分" / "评卷人")
    error.docx     printed in place of a question whose record is no longer in the bank

    src/layout/resources/make-layout-documents.py [FOLDER]     (default: the folder of this script)

The program copies them into the user's data folder when they are missing there; a school may replace
them with its own."""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'data', 'demo'))
from wordml import BLANK, P, Table, Writer  # noqa: E402


class LeftTableWriter(Writer):
    """Tables at the left margin, as a section's score box stands before its heading."""

    def table(self, block):
        return super().table(block).replace('<w:tblW w:w="0" w:type="auto"/><w:jc w:val="center"/>',
                                            '<w:tblW w:w="0" w:type="auto"/><w:jc w:val="left"/>', 1)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    LeftTableWriter('得分框', 'DaTiTou').package(
        [Table([['得 分', '评卷人'], ['', '']], widths=[1134, 1134], header=False), BLANK],
        os.path.join(folder, 'DaTiTou.docx'))
    Writer('缺失的试题', 'error').package(
        [P('【试题缺失：该题已从题库中删除】')], os.path.join(folder, 'error.docx'))


if __name__ == '__main__':
    main()
