#!/usr/bin/python3
"""The same split and compose work done with python-docx, as a reference.

python-docx has no API for moving content between documents: elements are deep-copied and their
pictures re-added with get_or_add_image. List definitions and styles are NOT carried (python-docx
cannot), so this does less than the engine. It has no HTML/MHTML writer at all.
"""
import copy
import io
import os
import sys
import time

import docx

W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
A_BLIP = '{http://schemas.openxmlformats.org/drawingml/2006/main}blip'
R_EMBED = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}embed'


def text(el):
    return ''.join(t.text or '' for t in el.iter(W + 't'))


def blank(el):
    if el.tag != W + 'p':
        return False
    if text(el):
        return False
    for tag in ('drawing', 'pict', 'object', 'tab', 'br'):
        if next(el.iter(W + tag), None) is not None:
            return False
    return next(el.iter('{http://schemas.openxmlformats.org/officeDocument/2006/math}oMath'), None) is None


def paste(src_doc, el, dst_doc):
    c = copy.deepcopy(el)
    for blip in c.iter(A_BLIP):
        rid = blip.get(R_EMBED)
        blob = src_doc.part.related_parts[rid].blob
        new_rid, _ = dst_doc.part.get_or_add_image(io.BytesIO(blob))
        blip.set(R_EMBED, new_rid)
    body = dst_doc.element.body
    body.insert(len(body) - 1, c)


def split(src_path, out_dir):
    t0 = time.time()
    src = docx.Document(src_path)
    units = [el for el in src.element.body if el.tag in (W + 'p', W + 'tbl')]
    i = 1  # after $TEXT$BEGIN$
    written = 0

    def skip(i):
        while blank(units[i]):
            i += 1
        return i

    i = skip(i)
    while text(units[i]) != '$TEXT$END$':
        i = skip(i + 1)
        for kind in ('q', 'a'):
            d = docx.Document()
            while not blank(units[i]):
                paste(src, units[i], d)
                i += 1
            d.save(os.path.join(out_dir, '%s%04d.docx' % (kind, written // 2 + 1)))
            written += 1
            i = skip(i)
    dt = time.time() - t0
    print('python-docx split: %d documents in %.2f s = %.1f documents/s' % (written, dt, written / dt))


def compose(out_dir, count):
    t0 = time.time()
    paper = docx.Document()
    paper.add_paragraph('期末考试')
    for i in range(count):
        name = '%s%04d.docx' % ('a' if i % 2 else 'q', i // 2 + 1)
        d = docx.Document(os.path.join(out_dir, name))
        for el in list(d.element.body):
            if el.tag in (W + 'p', W + 'tbl'):
                paste(d, el, paper)
    paper.save(os.path.join(out_dir, 'paper.docx'))
    dt = time.time() - t0
    print('python-docx compose: %d documents in %.2f s = %.1f documents/s' % (count, dt, count / dt))


if __name__ == '__main__':
    if sys.argv[1] == 'split':
        split(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == 'compose':
        compose(sys.argv[2], int(sys.argv[3]))
