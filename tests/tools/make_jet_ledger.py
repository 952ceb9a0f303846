#!/usr/bin/env python3
"""Writes a Jet 4 ledger (table shouzhi, database password kfw+3917) for the import tests.

make_jet_ledger.py OUT COUNT [double]: COUNT records, dated from 2010-01-01 on, the amount
i + i/100 of record i, expense for odd i and income for even i; with "double" the amount
column is a double instead of currency.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jet4writer import DOUBLE, MONEY, Writer, jet_date, shouzhi_table  # noqa: E402


def main():
    out, count = sys.argv[1], int(sys.argv[2])
    amount_type = DOUBLE if sys.argv[3:] == ['double'] else MONEY
    table = shouzhi_table(amount_type)
    for i in range(1, count + 1):
        amount = '%d.%02d' % (i, i % 100)
        table.add([i, jet_date(2010, 1, 1) + i % 3650, '支' if i % 2 else '收', '导入%d' % (i % 10), None,
                   float(amount) if amount_type == DOUBLE else amount, '备注%d' % i, None])
    with open(out, 'wb') as f:
        f.write(Writer('mixed').build([table], password='kfw+3917'))


if __name__ == '__main__':
    main()
