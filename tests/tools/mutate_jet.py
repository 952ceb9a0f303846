#!/usr/bin/env python3
"""Writes damaged copies of the Jet 4 ledger fixtures, the same ones on every run.

mutate_jet.py FIXTURES OUT [COUNT]: COUNT (default 200) files OUT/NNN-<kind>-<fixture>, each a
fixture with one kind of damage: bytes flipped, the file truncated, or a whole page zeroed.
"""
import os
import random
import sys

SEED = 20261213
PAGE = 4096
SOURCES = ['currency.mdb', 'double.mdb', 'raw_ucs2.mdb', 'rows_400.mdb']


def flip_bytes(data, rng):
    for _ in range(rng.randint(1, 16)):
        i = rng.randrange(len(data))
        data[i] ^= rng.randint(1, 255)
    return data


def truncate(data, rng):
    return data[:rng.randrange(len(data))]


def zero_page(data, rng):
    page = rng.randrange(len(data) // PAGE)
    data[page * PAGE:(page + 1) * PAGE] = bytes(PAGE)
    return data


DAMAGE = [('flip', flip_bytes), ('truncate', truncate), ('zero', zero_page)]


def main():
    fixtures, out = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    os.makedirs(out, exist_ok=True)
    rng = random.Random(SEED)
    originals = {name: open(os.path.join(fixtures, name), 'rb').read() for name in SOURCES}
    for n in range(count):
        source = SOURCES[n % len(SOURCES)]
        kind, damage = DAMAGE[n % len(DAMAGE)]
        data = damage(bytearray(originals[source]), rng)
        with open(os.path.join(out, '%03d-%s-%s' % (n, kind, source)), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
