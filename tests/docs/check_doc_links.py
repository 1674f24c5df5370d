#!/usr/bin/env python3
"""Checks the project's Markdown pages: every relative link and picture leads
to a file that exists, every #anchor to a heading of its page, and the
README's table of contents (the links before its first section) names every
section. Usage: check_doc_links.py SOURCE_FOLDER"""
import pathlib
import re
import sys

LINK = re.compile(r'!?\[[^\]]*\]\(([^)\s]+)\)')
HEADING = re.compile(r'^(#{1,6}) +(.*?) *#*$')


def slug(title):
    """The anchor a heading gets where Markdown is shown (GitHub, GitLab)."""
    title = re.sub(r'`|\*\*?|\[([^\]]*)\]\([^)]*\)', r'\1', title).lower()
    return re.sub(r'[^\w\- ]', '', title).replace(' ', '-')


def prose_lines(text):
    """The lines outside fenced code, with inline code blanked."""
    fenced = False
    for number, line in enumerate(text.split('\n'), 1):
        if re.match(r'^ *(```|~~~)', line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, re.sub(r'`[^`]*`', '``', line)


def headings(text):
    """(level, title, anchor) of each heading, anchors made unique as shown."""
    seen = {}
    for _, line in prose_lines(text):
        match = HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(2))
        count = seen.get(base, 0)
        seen[base] = count + 1
        yield len(match.group(1)), match.group(2), base if count == 0 else f'{base}-{count}'


def anchors(page):
    return {anchor for _, _, anchor in headings(page.read_text(encoding='utf-8'))}


def link_problems(page):
    for number, line in prose_lines(page.read_text(encoding='utf-8')):
        for target in LINK.findall(line):
            if re.match(r'^[a-z]+:', target):
                continue
            path, _, anchor = target.partition('#')
            goal = (page.parent / path).resolve() if path else page
            where = f'{page.name}:{number}: {target}'
            if not goal.exists():
                yield f'{where}: no such file'
            elif anchor and goal.suffix != '.md':
                yield f'{where}: an anchor into a file that is not a page'
            elif anchor and anchor not in anchors(goal):
                yield f'{where}: no heading with that anchor'


def contents_problems(readme):
    text = readme.read_text(encoding='utf-8')
    first_section = re.search(r'^## ', text, re.M)
    if not first_section:
        return ['README.md has no sections']
    listed = {target.lstrip('#') for target in LINK.findall(text[:first_section.start()])}
    return [f'README.md: the table of contents lacks "{title}" (#{anchor})'
            for level, title, anchor in headings(text) if level >= 2 and anchor not in listed]


def main(source):
    root = pathlib.Path(source)
    pages = [root / 'README.md', *sorted((root / 'docs').glob('*.md'))]
    problems = [problem for page in pages for problem in link_problems(page)]
    problems += contents_problems(root / 'README.md')
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f'{len(pages)} pages checked, {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
