#!/usr/bin/env python3
"""Writes the fuzz seeds made from other files:

- half/Half_3_0.hpr: the first half of the stems of the real 3.0 sample file,
  with the product definitions those stems use (the fixed file of the merge
  target);
- corpus_merge/seed_other_half.hpr: the other half, and the same with its
  first stem moved far away (seed_other_half_<place>.hpr);
- corpus/seed_module_<v>_<place>.hpr: the module seeds with their first
  stem moved far away;
- corpus/seed_infinite_sum_<v>.hpr and corpus_merge/seed_infinite_sum.hpr:
  the test file whose two log volumes of 1e308 sum to infinity, as 3.0 and
  4.0;
- corpus/seed_many_groups_<v>.hpr: the same with species groups added under
  keys of their own, half of them with user ids of their own and half with
  the user id of the first (so that they join it).

The far places: 79.99 S 46.5 E, 30 N 15 E, 50 N 15 E, 63.8 N 25 E.
Run from this folder: python3 make_seeds.py
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, '..', '..', 'tests', 'data', 'HPR_V0300_SampleB_020125_20210211.hpr')
INFINITE = os.path.join(HERE, '..', '..', 'tests', 'data', 'infinite_volume_3_0.hpr')
EXTRA_GROUPS = 40
PLACES = {'s80e46': ('-79.99', '46.5'), 'n30e15': ('30', '15'), 'n50e15': ('50', '15'), 'n64e25': ('63.8', '25')}


def moved_first_stem(text, lat, lon):
    a = text.index('<Stem>')
    b = text.index('</Stem>', a)
    stem = re.sub(r'(<Latitude[^>]*>)[^<]*(</Latitude>)', lambda m: m.group(1) + lat + m.group(2), text[a:b])
    stem = re.sub(r'(<Longitude[^>]*>)[^<]*(</Longitude>)', lambda m: m.group(1) + lon + m.group(2), stem)
    return text[:a] + stem + text[b:]


def part(text, first, last):
    """Stems first..last-1 of the file with the product definitions they use."""
    starts = [m.start() for m in re.finditer(r'<Stem>', text)]
    ends = [m.end() for m in re.finditer(r'</Stem>', text)]
    stems = text[starts[first]:ends[last - 1]]
    used = set(re.findall(r'<ProductKey>(\d+)</ProductKey>', stems))
    head, pos = '', 0
    for m in re.finditer(r'<ProductDefinition>', text[:starts[0]]):
        a = m.start()
        b = text.index('</ProductDefinition>', a) + len('</ProductDefinition>')
        key = re.search(r'<ProductKey>(\d+)</ProductKey>', text[a:b]).group(1)
        head += text[pos:a] + (text[a:b] if key in used else '')
        pos = b
    head += text[pos:starts[0]]
    return head + stems + text[ends[-1]:]


def with_groups(text, n):
    """The file with n species groups added after its last one."""
    end = text.rindex('</SpeciesGroupDefinition>') + len('</SpeciesGroupDefinition>')
    user = re.search(r'<SpeciesGroupUserID[^>]*>([^<]*)<', text).group(1)
    groups = ''.join(
        '<SpeciesGroupDefinition><SpeciesGroupKey>%d</SpeciesGroupKey>'
        '<SpeciesGroupUserID agency="Other">%s</SpeciesGroupUserID><SpeciesGroupName>G%d</SpeciesGroupName>'
        '<DBHHeight>130</DBHHeight><BarkFunction barkFunctionCategory="Swedish Zacco"/></SpeciesGroupDefinition>'
        % (100 + i, user if i % 2 else 'u%d' % i, i) for i in range(n))
    return text[:end] + groups + text[end:]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(text)


def main():
    with open(SAMPLE, encoding='utf-8', newline='') as f:
        sample = f.read()
    n = len(re.findall(r'<Stem>', sample))
    write(os.path.join(HERE, 'half', 'Half_3_0.hpr'), part(sample, 0, n // 2))
    other = part(sample, n // 2, n)
    write(os.path.join(HERE, 'corpus_merge', 'seed_other_half.hpr'), other)
    for place, (lat, lon) in PLACES.items():
        write(os.path.join(HERE, 'corpus_merge', 'seed_other_half_%s.hpr' % place), moved_first_stem(other, lat, lon))
        for v in ('3_0', '4_0'):
            with open(os.path.join(HERE, 'corpus', 'seed_module_%s.hpr' % v), encoding='utf-8', newline='') as f:
                seed = f.read()
            write(os.path.join(HERE, 'corpus', 'seed_module_%s_%s.hpr' % (v, place)), moved_first_stem(seed, lat, lon))


def infinite_seeds():
    with open(INFINITE, encoding='utf-8', newline='') as f:
        infinite = f.read()
    write(os.path.join(HERE, 'corpus_merge', 'seed_infinite_sum.hpr'), infinite)
    for v in ('3.0', '4.0'):
        text = infinite.replace('version="3.0"', 'version="%s"' % v)
        tag = v.replace('.', '_')
        write(os.path.join(HERE, 'corpus', 'seed_infinite_sum_%s.hpr' % tag), text)
        write(os.path.join(HERE, 'corpus', 'seed_many_groups_%s.hpr' % tag), with_groups(text, EXTRA_GROUPS))


if __name__ == '__main__':
    main()
    infinite_seeds()
