#!/usr/bin/env python3
"""Writes AacTables.cpp: the constant tables of the AAC-LC decoder.

Run from this folder: python3 make_tables.py > ../AacTables.cpp
Everything is derived here from the standard's definitions (codebooks in
codebooks_data.py), so the library carries no writable tables and builds none at run time.
"""
import math

from codebooks_data import CODEBOOKS

Q31 = 2 ** 31
Q30 = 2 ** 30


def q31(x):
    return max(-Q31, min(Q31 - 1, int(round(x * Q31))))


def emit(name, ctype, values, per_line=8):
    out = ['const %s %s[%d] = {' % (ctype, name, len(values))]
    for i in range(0, len(values), per_line):
        out.append('    ' + ', '.join(str(v) for v in values[i:i + per_line]) + ',')
    out.append('};')
    return '\n'.join(out)


# ---- Huffman lookup tables -------------------------------------------------------------
# Two-level tables: the first level is indexed by the next PRIMARY bits. A leaf holds the
# symbol in bits 0-15 and the codeword length in bits 16-20; a link (bit 31) holds the
# offset of a second-level table in bits 0-15 and its index width in bits 16-20.
PRIMARY = 9


def book_symbol(book, index):
    """The decoded entry: packed values for spectral codebooks, the value for scale factors."""
    if book == 'sf':
        return index - 60
    if book <= 4:  # quadruples, 4-bit signed fields
        signed = book <= 2
        mod, off = (3, 1) if signed else (3, 0)
        vals = [index // 27 % 3, index // 9 % 3, index // 3 % 3, index % 3]
        vals = [v - off for v in vals]
        packed = 0
        for i, v in enumerate(vals):
            packed |= (v & 0xF) << (12 - 4 * i)
        return packed
    mod = {5: 9, 6: 9, 7: 8, 8: 8, 9: 13, 10: 13, 11: 17}[book]
    off = 4 if book <= 6 else 0
    y, z = index // mod - off, index % mod - off
    return ((y & 0x3F) << 6) | (z & 0x3F)


def build_lookup(book):
    codes_hex, lengths = CODEBOOKS[book]
    codes = [int(c, 16) for c in codes_hex.split()]
    bits = [int(b) for b in lengths.split()]
    assert sum(2.0 ** -b for b in bits) == 1.0
    table = [None] * (1 << PRIMARY)
    long_codes = {}
    for i, (c, b) in enumerate(zip(codes, bits)):
        sym = book_symbol(book, i) & 0xFFFF
        if b <= PRIMARY:
            first = c << (PRIMARY - b)
            for j in range(1 << (PRIMARY - b)):
                table[first + j] = sym | (b << 16)
        else:
            prefix = c >> (b - PRIMARY)
            long_codes.setdefault(prefix, []).append((c, b, sym))
    for prefix in sorted(long_codes):
        entries = long_codes[prefix]
        sub = max(b for _, b, _ in entries) - PRIMARY
        base = len(table)
        table.extend([None] * (1 << sub))
        for c, b, sym in entries:
            rest = c & ((1 << (b - PRIMARY)) - 1)
            first = rest << (sub - (b - PRIMARY))
            for j in range(1 << (sub - (b - PRIMARY))):
                table[base + first + j] = sym | (b << 16)
        assert base < 0x10000
        table[prefix] = 0x80000000 | (sub << 16) | base
    assert all(e is not None for e in table)
    return table


# ---- Scale factor bands ----------------------------------------------------------------
SWB_LONG = {
    96: [0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 64, 72, 80, 88, 96, 108, 120, 132, 144,
         156, 172, 188, 212, 240, 276, 320, 384, 448, 512, 576, 640, 704, 768, 832, 896, 960, 1024],
    64: [0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 64, 72, 80, 88, 100, 112, 124, 140, 156,
         172, 192, 216, 240, 268, 304, 344, 384, 424, 464, 504, 544, 584, 624, 664, 704, 744, 784, 824, 864,
         904, 944, 984, 1024],
    48: [0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 48, 56, 64, 72, 80, 88, 96, 108, 120, 132, 144, 160, 176,
         196, 216, 240, 264, 292, 320, 352, 384, 416, 448, 480, 512, 544, 576, 608, 640, 672, 704, 736, 768,
         800, 832, 864, 896, 928, 1024],
    32: [0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 48, 56, 64, 72, 80, 88, 96, 108, 120, 132, 144, 160, 176,
         196, 216, 240, 264, 292, 320, 352, 384, 416, 448, 480, 512, 544, 576, 608, 640, 672, 704, 736, 768,
         800, 832, 864, 896, 928, 960, 992, 1024],
    24: [0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 52, 60, 68, 76, 84, 92, 100, 108, 116, 124, 136, 148,
         160, 172, 188, 204, 220, 240, 260, 284, 308, 336, 364, 396, 432, 468, 508, 552, 600, 652, 704, 768,
         832, 896, 960, 1024],
    16: [0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 100, 112, 124, 136, 148, 160, 172, 184, 196, 212, 228,
         244, 260, 280, 300, 320, 344, 368, 396, 424, 456, 492, 532, 572, 616, 664, 716, 772, 832, 896, 960,
         1024],
    8: [0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 132, 144, 156, 172, 188, 204, 220, 236, 252, 268, 288,
        308, 328, 348, 372, 396, 420, 448, 476, 508, 544, 580, 620, 664, 712, 764, 820, 880, 944, 1024],
}
SWB_SHORT = {
    96: [0, 4, 8, 12, 16, 20, 24, 32, 40, 48, 64, 92, 128],
    48: [0, 4, 8, 12, 16, 20, 28, 36, 44, 56, 68, 80, 96, 112, 128],
    24: [0, 4, 8, 12, 16, 20, 24, 28, 36, 44, 52, 64, 76, 92, 108, 128],
    16: [0, 4, 8, 12, 16, 20, 24, 28, 32, 40, 48, 60, 72, 88, 108, 128],
    8: [0, 4, 8, 12, 16, 20, 24, 28, 36, 44, 52, 60, 72, 88, 108, 128],
}
# Sampling frequency index -> (long table, short table)
SWB_BY_INDEX = [(96, 96), (96, 96), (64, 96), (48, 48), (48, 48), (32, 48), (24, 24), (24, 24),
                (16, 16), (16, 16), (16, 16), (8, 8)]


# ---- Windows -----------------------------------------------------------------------------
def bessel_i0(x):
    s, term, k = 1.0, 1.0, 1
    while term > 1e-30 * s:
        term *= (x / (2 * k)) ** 2
        s += term
        k += 1
    return s


def kbd_rising(n_total, alpha):
    half = n_total // 2
    w = [bessel_i0(math.pi * alpha * math.sqrt(1.0 - ((j - n_total / 4.0) / (n_total / 4.0)) ** 2))
         for j in range(half + 1)]
    total = sum(w)
    out, acc = [], 0.0
    for n in range(half):
        acc += w[n]
        out.append(math.sqrt(acc / total))
    return out


def sine_rising(n_total):
    return [math.sin(math.pi * (n + 0.5) / n_total) for n in range(n_total // 2)]


# ---- Transform twiddles --------------------------------------------------------------------
def twiddles(size):
    """DCT-IV of `size` values through a complex FFT of size/2 points."""
    m = size
    pre = []
    post = []
    for n in range(m // 2):
        a = math.pi * (n + 0.25) / m
        pre += [q31(math.cos(a)), q31(math.sin(a))]
        b = math.pi * n / m
        post += [q31(math.cos(b)), q31(math.sin(b))]
    points = m // 2
    fft = []
    # A full turn: the radix-4 passes need w, w^2 and w^3.
    for k in range(points):
        a = 2 * math.pi * k / points
        fft += [q31(math.cos(a)), q31(math.sin(a))]
    bits = points.bit_length() - 1
    rev = [int(format(i, '0%db' % bits)[::-1], 2) for i in range(points)]
    # Per radix-4 pass of span 4 or more (the vector passes): w, w^2 and w^3 for every j,
    # one after the other, so that four consecutive j load at once.
    passes = []
    span = 2 if bits % 2 else 1
    while span < points:
        if span >= 4:
            for power in (1, 2, 3):
                for j in range(span):
                    a = 2 * math.pi * power * j / (4 * span)
                    passes += [q31(math.cos(a)), q31(math.sin(a))]
        span *= 4
    return pre, post, fft, rev, passes


def main():
    out = ['// Generated by tools/make_tables.py; do not edit.',
           '#include "AacTables.h"', '', 'namespace sonvel {', '']

    offsets = []
    for book in list(range(1, 12)) + ['sf']:
        table = build_lookup(book)
        name = 'kHuffSf' if book == 'sf' else 'kHuff%d' % book
        out.append(emit(name, 'uint32_t', ['0x%08X' % e for e in table]))
        out.append('')
        offsets.append(name)
    out.append('const uint32_t* const kSpectralHuffman[12] = {nullptr, %s};' % ', '.join(offsets[:11]))
    out.append('')

    long_names, short_names = {}, {}
    for rate, tab in SWB_LONG.items():
        long_names[rate] = 'kSwbLong%d' % rate
        out.append(emit(long_names[rate], 'uint16_t', tab, 16))
    for rate, tab in SWB_SHORT.items():
        short_names[rate] = 'kSwbShort%d' % rate
        out.append(emit(short_names[rate], 'uint16_t', tab, 16))
    out.append('const uint16_t* const kSwbOffsetLong[12] = {%s};' %
               ', '.join(long_names[l] for l, _ in SWB_BY_INDEX))
    out.append('const uint16_t* const kSwbOffsetShort[12] = {%s};' %
               ', '.join(short_names[s] for _, s in SWB_BY_INDEX))
    out.append(emit('kNumSwbLong', 'uint8_t', [len(SWB_LONG[l]) - 1 for l, _ in SWB_BY_INDEX], 12))
    out.append(emit('kNumSwbShort', 'uint8_t', [len(SWB_SHORT[s]) - 1 for _, s in SWB_BY_INDEX], 12))
    out.append('')

    # TNS: the inverse quantised reflection coefficients for 3- and 4-bit resolution,
    # indexed by the low four bits of the sign-extended code.
    for res in (3, 4):
        iq = ((1 << (res - 1)) - 0.5) / (math.pi / 2)
        iqm = ((1 << (res - 1)) + 0.5) / (math.pi / 2)
        vals = []
        for idx in range(16):
            code = idx - 16 if idx >= 8 else idx
            if code >= (1 << (res - 1)) or code < -(1 << (res - 1)):
                vals.append(0)
                continue
            vals.append(q31(math.sin(code / (iq if code >= 0 else iqm))))
        out.append(emit('kTnsCoef%d' % res, 'int32_t', vals))
    out.append('')

    # |q|^(4/3) with 14 fraction bits, and 2^(k/4) with 30.
    pow43 = [int(round(q ** (4.0 / 3.0) * 16384)) for q in range(8256)]
    assert pow43[-1] < 2 ** 32
    out.append(emit('kPow43', 'uint32_t', ['%du' % v for v in pow43], 10))
    out.append(emit('kPow14', 'int32_t', [int(round(2 ** (k / 4.0) * Q30)) for k in range(4)]))
    out.append('')

    # Rising halves, and the falling halves in forward order for the windowing kernels.
    for name, rising in (('kSineLong', sine_rising(2048)), ('kKbdLong', kbd_rising(2048, 4)),
                         ('kSineShort', sine_rising(256)), ('kKbdShort', kbd_rising(256, 6))):
        out.append(emit(name, 'int32_t', [q31(v) for v in rising]))
        out.append(emit(name + 'Fall', 'int32_t', [q31(v) for v in reversed(rising)]))
    out.append('')

    for size, tag in ((1024, 'Long'), (128, 'Short')):
        pre, post, fft, rev, passes = twiddles(size)
        out.append(emit('kFftPassTwiddle%s' % tag, 'int32_t', passes))
        out.append(emit('kPreTwiddle%s' % tag, 'int32_t', pre))
        out.append(emit('kPostTwiddle%s' % tag, 'int32_t', post))
        out.append(emit('kFftTwiddle%s' % tag, 'int32_t', fft))
        out.append(emit('kBitReverse%s' % tag, 'uint16_t', rev, 16))
    out.append('')
    out.append('}  // namespace sonvel')
    print('\n'.join(out))


if __name__ == '__main__':
    main()
