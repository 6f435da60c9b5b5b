#!/usr/bin/env python3
"""Fits the spectra of the shipped standard colour library (resources/stdcolor.csv).

Each colour starts from a hand-drawn spectrum shaped like the real ink on coated
paper (process inks, their overprints, a few spot inks a press room keeps).  A
smooth multiplicative correction, exp(sum c_k * g_k(nm)) over five broad Gaussian
bumps, is then fitted by damped Gauss-Newton so that the D50/2 degree L*a*b* of
the spectrum meets its target, while a penalty on c_k keeps the shape close to
the drawn one.

Colorimetry is an independent implementation of the CIE 15 5 nm summation
(CIE 1931 2 degree observer, illuminant D50) folded onto the 31 measured
wavelengths, normalised so that the perfect diffuser has Y = 100.

Usage: tools/fit_stdcolors.py REFERENCE_DIR > resources/stdcolor.csv
REFERENCE_DIR holds cmf_cie1931_2deg_5nm.csv and illuminants_5nm.csv.
No network, no third-party modules.
"""
import math
import sys

NM = [400 + 10 * i for i in range(31)]


def read_table(path, columns):
    rows = {}
    header = None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            cells = line.split(',')
            if header is None:
                header = cells
                continue
            rows[int(float(cells[0]))] = cells
    idx = [header.index(c) for c in columns]
    return {nm: [float(cells[i] or "nan") for i in idx] for nm, cells in rows.items()}


def weights(ref_dir):
    # CIE 15 5 nm summation of illuminant x colour-matching function, folded
    # onto the 31 measured wavelengths: a sample between two of them counts
    # half to each, a sample beyond 400 or 700 nm wholly to the end point.
    cmf = read_table(ref_dir + '/cmf_cie1931_2deg_5nm.csv', ['x', 'y', 'z'])
    ill = read_table(ref_dir + '/illuminants_5nm.csv', ['D50'])
    w = [[0.0, 0.0, 0.0] for _ in NM]
    for nm in sorted(cmf):
        if nm not in ill or math.isnan(ill[nm][0]):
            continue
        product = [ill[nm][0] * cmf[nm][j] for j in range(3)]
        if nm <= 400:
            shares = [(0, 1.0)]
        elif nm >= 700:
            shares = [(30, 1.0)]
        elif (nm - 400) % 10 == 0:
            shares = [((nm - 400) // 10, 1.0)]
        else:
            shares = [((nm - 405) // 10, 0.5), ((nm - 405) // 10 + 1, 0.5)]
        for i, share in shares:
            for j in range(3):
                w[i][j] += share * product[j]
    k = 100.0 / sum(row[1] for row in w)
    return [[k * v for v in row] for row in w]


def xyz(w, refl):
    return [sum(w[i][j] * refl[i] / 100.0 for i in range(31)) for j in range(3)]


def lab(w, refl):
    white = xyz(w, [100.0] * 31)
    def f(t):
        return t ** (1.0 / 3.0) if t > (6.0 / 29.0) ** 3 else t / (3.0 * (6.0 / 29.0) ** 2) + 4.0 / 29.0
    fx, fy, fz = (f(v / wv) for v, wv in zip(xyz(w, refl), white))
    return [116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)]


def sig(nm, centre, width):
    return 1.0 / (1.0 + math.exp(-(nm - centre) / width))


def gauss(nm, centre, width):
    return math.exp(-0.5 * ((nm - centre) / width) ** 2)


# Hand-drawn starting spectra, percent at 400..700 nm.
PAPER = [80, 86, 91, 92, 91, 90, 89.5, 89.3, 89.2, 89.1, 89, 89, 89, 89, 89, 89,
         89, 89, 89, 89, 89.1, 89.2, 89.3, 89.4, 89.5, 89.6, 89.7, 89.8, 89.9, 90, 90]
CYAN = [38, 45, 52, 57, 60, 62, 63, 63, 62, 59, 55, 49, 42, 34, 26, 19, 13, 9, 6,
        4.5, 3.5, 3, 2.8, 2.7, 2.7, 2.8, 3, 3.5, 4.5, 6.5, 10]
MAGENTA = [35, 40, 43, 44, 42, 38, 32, 24, 16, 10, 7, 5.5, 4.8, 4.5, 4.5, 4.5, 5,
           6, 10, 22, 42, 60, 72, 78, 81, 83, 84, 85, 85.5, 86, 86]
YELLOW = [4, 4, 4, 4, 4.2, 4.5, 5, 7, 13, 28, 48, 64, 74, 79, 82, 83.5, 84.5, 85,
          85.3, 85.6, 85.9, 86.1, 86.3, 86.5, 86.6, 86.7, 86.8, 86.9, 87, 87, 87]
BLACK = [2.4, 2.3, 2.25, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2,
         2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.25, 2.3, 2.3, 2.35, 2.4, 2.4]


def over(*inks):
    # Overprint as subtractive layers on the paper: product of the ink
    # transmittances (reflectance relative to paper), times the paper.
    out = []
    for i in range(31):
        r = PAPER[i]
        for ink in inks:
            r *= ink[i] / PAPER[i]
        out.append(r)
    return out


def drawn(fn):
    return [fn(nm) for nm in NM]


# (name, source of the target, target L*a*b*, starting spectrum)
ISO = 'ISO 12647-2 PT1'
PAPER_TARGET = (95, 0, -2)
OWN = 'house'
COLOURS = [
    ('01 Cyan', ISO, (55, -37, -50), CYAN),
    ('02 Magenta', ISO, (48, 74, -3), MAGENTA),
    ('03 Yellow', ISO, (89, -5, 93), YELLOW),
    ('04 Black', ISO, (16, 0, 0), BLACK),
    ('05 Paper', ISO, PAPER_TARGET, PAPER),
    ('06 Red', ISO, (47, 68, 48), over(MAGENTA, YELLOW)),
    ('07 Green', ISO, (50, -65, 27), over(CYAN, YELLOW)),
    ('08 Blue', ISO, (24, 22, -46), over(CYAN, MAGENTA)),
    ('09 Three Color Gray', ISO, (23, 0, 0), over(CYAN, MAGENTA, YELLOW)),
    ('10 Orange', OWN, (64, 58, 82), drawn(lambda nm: 4 + 82 * sig(nm, 575, 12))),
    ('11 Warm Red', OWN, (54, 71, 52), drawn(lambda nm: 4 + 80 * sig(nm, 598, 9) + 8 * gauss(nm, 420, 30))),
    ('12 Violet', OWN, (32, 45, -58), drawn(lambda nm: 3 + 40 * gauss(nm, 440, 35) + 35 * sig(nm, 660, 20))),
    ('13 Spot Green', OWN, (52, -68, 10), drawn(lambda nm: 3 + 45 * gauss(nm, 505, 40))),
    ('14 Dark Blue', OWN, (27, 28, -62), drawn(lambda nm: 3 + 30 * gauss(nm, 445, 35) + 12 * sig(nm, 680, 15))),
    ('15 Brown', OWN, (38, 18, 25), drawn(lambda nm: 4 + 30 * sig(nm, 600, 40))),
    ('16 Light Gray', OWN, (75, 0, -1), [48.0] * 31),
]

BUMPS = [(420, 30), (480, 30), (540, 30), (600, 30), (660, 30)]
PENALTY = 1.0  # DE units per unit of log-correction


def apply(base, c, ceiling):
    # An ink printed on the paper never reflects more than the paper itself.
    out = []
    for i, nm in enumerate(NM):
        e = sum(ck * gauss(nm, m, s) for ck, (m, s) in zip(c, BUMPS))
        out.append(min(ceiling[i], max(0.5, base[i] * math.exp(e))))
    return out


def residuals(w, base, target, c, ceiling):
    L = lab(w, apply(base, c, ceiling))
    return [L[j] - target[j] for j in range(3)] + [PENALTY * ck for ck in c]


def solve(a, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for col in range(n):
        piv = max(range(col, n), key=lambda r: abs(m[r][col]))
        m[col], m[piv] = m[piv], m[col]
        for r in range(n):
            if r != col:
                f = m[r][col] / m[col][col]
                for k in range(col, n + 1):
                    m[r][k] -= f * m[col][k]
    return [m[i][n] / m[i][i] for i in range(n)]


def fit(w, base, target, ceiling):
    c = [0.0] * len(BUMPS)
    damp = 1e-3
    for _ in range(200):
        r = residuals(w, base, target, c, ceiling)
        cost = sum(v * v for v in r)
        jac = []
        for k in range(len(c)):
            d = c[:]
            d[k] += 1e-6
            jac.append([(a - b) / 1e-6 for a, b in zip(residuals(w, base, target, d, ceiling), r)])
        n = len(c)
        jtj = [[sum(jac[i][m] * jac[j][m] for m in range(len(r))) + (damp if i == j else 0) for j in range(n)]
               for i in range(n)]
        jtr = [-sum(jac[i][m] * r[m] for m in range(len(r))) for i in range(n)]
        step = solve(jtj, jtr)
        trial = [a + b for a, b in zip(c, step)]
        if sum(v * v for v in residuals(w, base, target, trial, ceiling)) < cost:
            c, damp = trial, damp * 0.3
        else:
            damp *= 10
        if max(abs(s) for s in step) < 1e-9:
            break
    return [round(v, 2) for v in apply(base, c, ceiling)]


def main():
    w = weights(sys.argv[1] if len(sys.argv) > 1 else '.')
    paper = fit(w, PAPER, PAPER_TARGET, [99.0] * 31)
    ceiling = [0.98 * v for v in paper]
    fitted = [(name, src, target, paper if base is PAPER else fit(w, base, target, ceiling))
              for name, src, target, base in COLOURS]
    print('# Standard colour library: the rows of STDCOLOR.DB, in key (name) order.')
    print('# Reflectances in percent, 400-700 nm in 10 nm steps. Made by tools/fit_stdcolors.py.')
    print('# The table is walked in name order: names carry their entry number (01 = entry 0), and')
    print('# the two rows in parentheses sort first and are passed over by the program.')
    print('# Targets: D50/2 degree L*a*b*; "ISO 12647-2 PT1" = ISO 12647-2:2004/Amd 1:2007, paper type 1')
    print('# (gloss-coated), white backing; "house" = typical values of such inks on coated stock.')
    print('# name: target -> fitted (DE*ab)')
    for name, src, target, refl in fitted:
        L = lab(w, refl)
        de = math.sqrt(sum((a - b) ** 2 for a, b in zip(L, target)))
        print('#   %-20s %-16s %4d %4d %4d -> %6.2f %6.2f %6.2f (%.2f)' % (name, src, *target, *L, de))
    print('name,' + ','.join(str(nm) for nm in NM))
    # The table's first two rows are headers that the program passes over.
    print('(Standard Colors),' + ','.join(['0'] * 31))
    print('(Version 2.52),' + ','.join(['0'] * 31))
    for name, _, _, refl in fitted:
        print(name + ',' + ','.join('%g' % v for v in refl))


main()
