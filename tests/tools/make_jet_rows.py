#!/usr/bin/env python3
"""Writes the Jet 4 fixtures of the row and text tests into the folder OUT.

make_jet_rows.py OUT writes
- NAME.mdb with NAME.expected beside it, the records as qlv-jetread prints them
  (日期 TAB 方向 TAB 项目 TAB 金额 TAB 备注): flagged, deleted and moved rows,
  and characters outside the basic plane in text and memo columns, with
  compressed ("mixed") and plain ("raw") text;
- damaged-KIND.mdb: the memo of record 2, or the text of record 1, damaged.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jet4writer import MONEY, PG, Writer, jet_date, shouzhi_table  # noqa: E402

PASSWORD = 'kfw+3917'
# An odd chunk size puts the long memo's page breaks inside code units.
CHUNK = 1501
RARE_LONG = 'x' * 749 + '𪚥' + '👍🏽' * 400 + '𠀀'


def record(i, category, remark, kind='live', direction='支'):
    return [i, jet_date(2011, 2, i), direction, category, None, '%d.%02d' % (i, i), remark, None], kind


def expected_line(values):
    def text(value):
        if value is None:
            return '\\N'
        return value.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r')
    _, day, direction, category, _, amount, remark, _ = values
    whole, _, cents = amount.partition('.')
    date = '2011-02-%02d' % int(day - jet_date(2011, 2, 1) + 1)
    return '\t'.join([date, text(direction), text(category), '%s.%s' % (whole, cents.ljust(4, '0')), text(remark)])


def rows_fixtures():
    plain = [record(i, '项目%d' % i, '备注%d' % i) for i in range(1, 6)]
    flagged = list(plain)
    flagged[2] = (flagged[2][0], 'flagged')
    deleted = [record(9, '已删除', None, 'deleted')] + plain[:2] + [record(8, '也删除', '删', 'deleted')] + plain[2:]
    moved = list(plain)
    moved[1] = (moved[1][0], 'moved')
    moved[3] = (moved[3][0], 'moved')
    rare = [
        record(1, '𠀀', '𪚥👍🏽'),
        record(2, 'a𪚥b', '评论👍🏽 ok 𠀀'),
        record(3, '👍🏽', RARE_LONG),
        record(4, 'ab𪚥cd', '𠀀' * 300),
        record(5, 'ok👍🏽', 'ok ' * 700 + '𪚥👍🏽' * 10, direction='收'),
    ]
    return {'flagged': (flagged, 'mixed'), 'deleted': (deleted, 'mixed'), 'moved': (moved, 'mixed'),
            'rare_mixed': (rare, 'mixed'), 'rare_raw': (rare, 'raw')}


def build(rows, mode):
    table = shouzhi_table(MONEY)
    for values, kind in rows:
        table.add(values, kind=kind)
    return bytearray(Writer(mode, lval_chunk=CHUNK).build([table], password=PASSWORD))


def lval_pages(data):
    return [p for p in range(len(data) // PG) if data[p * PG] == 1 and data[p * PG + 4:p * PG + 8] == b'LVAL']


def offset_at(data, page, row):
    return PG * page + 14 + 2 * row


# Each damage takes the file of damaged_base() and breaks one thing.
def single_short(data):      # the page row is shorter than the memo's length
    p = lval_pages(data)[0]
    o = offset_at(data, p, 0)
    struct.pack_into('<H', data, o, struct.unpack_from('<H', data, o)[0] + 2)


def single_deleted(data):    # the memo's row on its page is flagged deleted
    p = lval_pages(data)[0]
    o = offset_at(data, p, 0)
    struct.pack_into('<H', data, o, struct.unpack_from('<H', data, o)[0] | 0xC000)


def not_lval(data):          # the memo points at a page that is no long-value page
    p = lval_pages(data)[0]
    data[p * PG + 4:p * PG + 8] = b'\0\0\0\0'


def chain(data):             # the writer gives the parts of a chain pages from its end
    return lval_pages(data)[::-1]


def chain_pointer(data, which, value):
    p = chain(data)[which]
    start = struct.unpack_from('<H', data, offset_at(data, p, 0))[0] & 0x1fff
    struct.pack_into('<I', data, p * PG + start, value(p))


def chain_cut(data):         # the chain ends before the memo's length
    chain_pointer(data, 1, lambda p: 0)


def chain_loop(data):        # a part points at itself
    chain_pointer(data, 1, lambda p: p << 8)


def chain_longer(data):      # the last part points on
    chain_pointer(data, 3, lambda p: chain(data)[1] << 8)


def chain_no_row(data):      # a part points at a row its page does not have
    chain_pointer(data, 1, lambda p: chain(data)[2] << 8 | 7)


def inline_length(data):     # an inline memo whose length is not its data's
    remark = '短备注'.encode('utf-16-le')
    header = struct.pack('<I', len(remark) | 0x80000000) + bytes(8) + remark
    at = data.index(header)
    struct.pack_into('<I', data, at, (len(remark) + 2) | 0x80000000)


def unpaired(swap):          # record 1's category loses half of a surrogate pair
    def damage(data):
        pair = '𠀀'.encode('utf-16-le')
        at = data.index(pair)
        data[at:at + 4] = pair[2:] + pair[:2] if swap else pair[:2] + 'A'.encode('utf-16-le')
    return damage


DAMAGE = {'single_short': single_short, 'single_deleted': single_deleted, 'not_lval': not_lval,
          'chain_cut': chain_cut, 'chain_loop': chain_loop, 'chain_longer': chain_longer,
          'chain_no_row': chain_no_row, 'inline_length': inline_length,
          'unpaired_high': unpaired(False), 'unpaired_swapped': unpaired(True)}


def damaged_base(kind):
    if kind.startswith('unpaired'):
        return build([record(1, 'a𠀀b', None), record(2, '好', '短备注')], 'raw')
    if kind == 'inline_length':
        return build([record(1, '好', None), record(2, '好', '短备注')], 'raw')
    # record 2's memo: one page of 1,000 characters, or a chain of four parts
    memo = '长' * (700 if kind.startswith('single') or kind == 'not_lval' else 3000)
    return build([record(1, '好', None), record(2, '好', memo), record(3, '好', None)], 'raw')


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (rows, mode) in rows_fixtures().items():
        with open(os.path.join(out, name + '.mdb'), 'wb') as f:
            f.write(build(rows, mode))
        with open(os.path.join(out, name + '.expected'), 'w', encoding='utf-8') as f:
            f.writelines(expected_line(v) + '\n' for v, kind in sorted(rows, key=lambda r: r[1] == 'moved')
                         if kind != 'deleted')
    for kind, damage in DAMAGE.items():
        data = damaged_base(kind)
        damage(data)
        with open(os.path.join(out, 'damaged-%s.mdb' % kind), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
