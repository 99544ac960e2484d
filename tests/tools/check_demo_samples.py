#!/usr/bin/python3
"""Checks the demo course's sample documents (data/demo/*.docx) as a word processor would read them:
every XML part parses with namespaces, every relationship a part uses exists, every part has a content
type, the import markers and parameter lines are where the import looks for them, and LibreOffice opens
each document and lays out its text (PDF with the first question's words).

    check_demo_samples.py DEMO_FOLDER

Exits 77 (skipped) when LibreOffice or pdftotext is missing."""
import os
import posixpath
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
M = '{http://schemas.openxmlformats.org/officeDocument/2006/math}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
PKG_REL = '{http://schemas.openxmlformats.org/package/2006/relationships}'
CT = '{http://schemas.openxmlformats.org/package/2006/content-types}'
SAMPLES = ['circuit-basics.docx', 'ohms-law.docx', 'ac-circuits.docx', 'electrical-safety.docx']


def fail(message):
    print('FAIL: ' + message)
    sys.exit(1)


def paragraph_text(p):
    return ''.join(t.text or '' for t in p.iter() if t.tag in (W + 't', M + 't'))


def check_package(path):
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        parts = {n: z.read(n) for n in names}
    types = ET.fromstring(parts['[Content_Types].xml'])
    defaults = {d.get('Extension').lower() for d in types.iter(CT + 'Default')}
    overrides = {o.get('PartName') for o in types.iter(CT + 'Override')}
    for name in names:
        if '/' + name not in overrides and name.rsplit('.', 1)[-1].lower() not in defaults:
            fail('%s: %s has no content type' % (path, name))
    trees = {}
    for name, data in parts.items():
        if name.endswith('.xml') or name.endswith('.rels'):
            try:
                trees[name] = ET.fromstring(data)
            except ET.ParseError as e:
                fail('%s: %s does not parse: %s' % (path, name, e))
    # Every r:id/r:embed of a part names one of its relationships, and internal targets exist.
    for name, tree in trees.items():
        if name.endswith('.rels'):
            continue
        folder, base = posixpath.split(name)
        rels_name = posixpath.join(folder, '_rels', base + '.rels')
        rels = {}
        if rels_name in trees:
            for rel in trees[rels_name].iter(PKG_REL + 'Relationship'):
                rels[rel.get('Id')] = rel
                if rel.get('TargetMode') != 'External':
                    target = posixpath.normpath(posixpath.join(folder, rel.get('Target')))
                    if target not in names:
                        fail('%s: %s points at missing %s' % (path, rels_name, target))
        for element in tree.iter():
            for attribute, value in element.attrib.items():
                if attribute.startswith(R) and value not in rels:
                    fail('%s: %s uses unknown relationship %s' % (path, name, value))
    body = trees['word/document.xml'].find(W + 'body')
    paragraphs = [paragraph_text(p) for p in body if p.tag == W + 'p']
    if paragraphs[0] != '$TEXT$BEGIN$' or paragraphs[-1] != '$TEXT$END$':
        fail('%s: the import markers are not first and last' % path)
    lines = [t for t in paragraphs if t.startswith('#[')]
    if not lines or not all(re.fullmatch(r'#\[\d{5}\]', t) for t in lines):
        fail('%s: a parameter line is malformed' % path)
    return len(lines), paragraphs[paragraphs.index(lines[0]) + 2]


def main():
    folder = sys.argv[1]
    soffice = shutil.which('soffice') or shutil.which('libreoffice')
    pdftotext = shutil.which('pdftotext')
    firsts = {}
    total = 0
    for name in SAMPLES:
        questions, first = check_package(os.path.join(folder, name))
        total += questions
        firsts[name] = first
    print('%d questions in %d documents' % (total, len(SAMPLES)))
    if not soffice or not pdftotext:
        print('SKIP: LibreOffice or pdftotext is not installed')
        sys.exit(77)
    with tempfile.TemporaryDirectory() as tmp:
        profile = 'file://' + os.path.join(tmp, 'profile')
        subprocess.run([soffice, '-env:UserInstallation=' + profile, '--headless', '--norestore',
                        '--convert-to', 'pdf', '--outdir', tmp] + [os.path.join(folder, n) for n in SAMPLES],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        for name in SAMPLES:
            pdf = os.path.join(tmp, name.replace('.docx', '.pdf'))
            if not os.path.exists(pdf):
                fail('LibreOffice did not open %s' % name)
            text = subprocess.run([pdftotext, pdf, '-'], check=True, capture_output=True, text=True).stdout
            # Line breaks of the layout may fall anywhere in the words.
            flat = re.sub(r'\s+', '', text)
            if re.sub(r'\s+', '', firsts[name])[:12] not in flat:
                fail('%s: the PDF lacks "%s"' % (name, firsts[name]))
            print('%s opens in LibreOffice' % name)


if __name__ == '__main__':
    main()
