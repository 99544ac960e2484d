#!/usr/bin/python3
"""Writes the sample documents of the demo course (korvoctl demo imports them): prepared import documents
of the question bank, as Word 2013 and later save them, one per leaf catalogue of the demo course.

    data/demo/make-demo.py [FOLDER]      (default: the folder of this script)

Each question is a parameter line "#[TNAZC]" (type, difficulty, ability level, teaching-requirement
degree, number of options), a blank paragraph, the question, a blank paragraph, the answer and a blank
paragraph, between "$TEXT$BEGIN$" and "$TEXT$END$"."""
import os
import sys

sys.dont_write_bytecode = True
from questions import DOCUMENTS
from wordml import BLANK, P, Writer


def blocks(questions):
    out = [P('$TEXT$BEGIN$'), BLANK]
    for params, question, answer in questions:
        out += [P('#[%s]' % params), BLANK] + question + [BLANK] + answer + [BLANK]
    return out + [P('$TEXT$END$')]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, title, questions in DOCUMENTS:
        Writer('电工基础 ' + title, name).package(blocks(questions), os.path.join(folder, name))
        print('%s: %d questions' % (name, len(questions)))


if __name__ == '__main__':
    main()
