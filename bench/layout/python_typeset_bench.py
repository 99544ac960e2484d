#!/usr/bin/python3
"""The reference for layout_bench docx: the same three documents of an N-question paper (title lines,
score box, four numbered sections, numbered questions with their documents merged in, scores, one and a
half lines for fill-in-the-blank questions, empty paragraphs removed) built with python-docx.

    python_typeset_bench.py DIR N [ROUNDS]

python-docx cannot move content between documents: body elements are deep-copied and their pictures
re-added with get_or_add_image. List definitions and styles are not carried, page headers with the
seal line are not written, so this does less than the engine.
"""
import copy
import io
import os
import resource
import sys
import time

import docx
from docx.enum.text import WD_ALIGN_PARAGRAPH
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Cm, Pt

W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
A_BLIP = '{http://schemas.openxmlformats.org/drawingml/2006/main}blip'
R_EMBED = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}embed'
NUMERALS = '一二三四五六七八九十'
SECTIONS = ['判断题', '填空题', '计算题', '论述题']


def font(run, name, size, bold=False):
    run.font.name = name
    run.font.size = Pt(size)
    run.font.bold = bold
    run._element.rPr.rFonts.set(qn('w:eastAsia'), name)


def merged(src_bytes, dst, number_paragraph, line_spacing=None):
    """The source's units after the typed number: the first paragraph continues it."""
    src = docx.Document(io.BytesIO(src_bytes))
    body = dst.element.body
    last = number_paragraph
    units = [el for el in src.element.body if el.tag in (W + 'p', W + 'tbl')]
    for i, el in enumerate(units):
        c = copy.deepcopy(el)
        for blip in c.iter(A_BLIP):
            blob = src.part.related_parts[blip.get(R_EMBED)].blob
            rid, _ = dst.part.get_or_add_image(io.BytesIO(blob))
            blip.set(R_EMBED, rid)
        if i == 0 and c.tag == W + 'p':
            for child in list(c):
                if child.tag != W + 'pPr':
                    number_paragraph._p.append(child)
            continue
        body.insert(len(body) - 1, c)
        last = c
    if line_spacing:
        for p in [number_paragraph._p] + [u for u in body if u.tag == W + 'p'][-len(units):]:
            pPr = p.get_or_add_pPr()
            spacing = OxmlElement('w:spacing')
            spacing.set(qn('w:line'), str(int(240 * line_spacing)))
            spacing.set(qn('w:lineRule'), 'auto')
            pPr.append(spacing)
    return last


def remove_empty(doc):
    previous = None
    for el in list(doc.element.body):
        if el.tag == W + 'p' and previous is not None and previous.tag == W + 'p' and not el.xpath('.//w:t') \
                and not el.xpath('.//w:drawing'):
            el.getparent().remove(el)
            continue
        previous = el


def document(name, questions, kind):
    doc = docx.Document()
    if kind == 'paper':
        section = doc.sections[0]
        section.page_width, section.page_height = Cm(39), Cm(27)
        cols = OxmlElement('w:cols')
        cols.set(qn('w:num'), '2')
        cols.set(qn('w:space'), str(int(Cm(3).twips)))
        section._sectPr.append(cols)
    titles = ['第一中学', name] if kind == 'paper' else [name + ('答案卷' if kind == 'answers' else '复习卷')]
    for t in titles:
        p = doc.add_paragraph()
        p.alignment = WD_ALIGN_PARAGRAPH.CENTER
        font(p.add_run(t), '黑体', 17)
    if kind == 'paper':
        table = doc.add_table(rows=3, cols=len(SECTIONS) + 3)
        table.style = 'Table Grid'
        heads = ['题 号'] + list(NUMERALS[:len(SECTIONS)]) + ['总 分', '审核分']
        for i, h in enumerate(heads):
            table.cell(0, i).text = h
        table.cell(1, 0).text = '得 分'
        table.cell(2, 0).text = '阅 卷'
    per = len(questions) // len(SECTIONS)
    for s, title in enumerate(SECTIONS):
        part = questions[s * per:(s + 1) * per]
        scores = [q[0] for q in part]
        same = len(set(scores)) == 1
        heading = ' %s、%s（按要求作答，%s共%d题%g分）' % (
            NUMERALS[s], title, ('每题%g分，' % scores[0]) if same and kind == 'paper' else '', len(part), sum(scores))
        font(doc.add_paragraph().add_run(heading), '宋体', 12, True)
        for n, (score, q, a) in enumerate(part, 1):
            p = doc.add_paragraph()
            font(p.add_run('%d. ' % n), '宋体', 12)
            merged(a if kind == 'answers' else q, doc, p, 1.5 if title == '填空题' and kind == 'paper' else None)
            if kind == 'paper' and not same:
                doc.add_paragraph().add_run('(%g分)' % score)
            if kind == 'review':
                ap = doc.add_paragraph()
                ap.add_run('答案：')
                merged(a, doc, ap)
    remove_empty(doc)
    out = io.BytesIO()
    doc.save(out)
    return out.getvalue()


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    questions = []
    for i in range(count):
        with open(os.path.join(folder, 'q%04d.docx' % (i + 1)), 'rb') as f:
            q = f.read()
        with open(os.path.join(folder, 'a%04d.docx' % (i + 1)), 'rb') as f:
            a = f.read()
        questions.append((4 + i % 3 if i * 4 // count == 2 else 2, q, a))
    times, cpu = [], []
    size = 0
    for r in range(rounds):
        t0, c0 = time.perf_counter(), time.process_time()
        docs = [document('电工基础期末考试', questions, kind) for kind in ('paper', 'answers', 'review')]
        times.append((time.perf_counter() - t0) * 1000)
        cpu.append((time.process_time() - c0) * 1000)
        size = sum(len(d) for d in docs)
        if r == 0:
            for kind, d in zip(('paper', 'answers', 'review'), docs):
                with open(os.path.join(folder, 'python-%s.docx' % kind), 'wb') as f:
                    f.write(d)
    times.sort()
    cpu.sort()
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print('python-docx %s: three documents of a %d-question paper (%d rounds): CPU min %.1f ms, median %.1f ms '
          '(wall min %.1f ms, median %.1f ms); %d bytes written; peak memory %d MB'
          % (getattr(docx, '__version__', ''), count, rounds, cpu[0], cpu[len(cpu) // 2], times[0],
             times[len(times) // 2], size, peak))


if __name__ == '__main__':
    main()
