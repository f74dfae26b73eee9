#!/usr/bin/env python3
"""Reference shares of the thinning-share fit, computed from the written rules
on its own (no code shared with the program). Prints one table per stand:
'stand class share' lines. Run: python3 thinning_shares_reference.py > thinning_shares_reference.txt
"""
import math


def stands():
    # name, list of (dbh mm, count)
    yield "bell", [(20 * c + 10, round(100 * math.exp(-((c - 9) ** 2) / 8.0))) for c in range(31)]
    yield "skewed", [(20 * c + 5, max(0, 60 - 4 * c)) for c in range(3, 16)]
    yield "wide", [(20 * c + 15, 30) for c in range(2, 31)]


def half_even(v):
    return round(v)  # Python rounds halves to even


def fit(classes, n_stems, q, m):
    N = [0.0] * 31
    G = [0.0] * 31
    D = [0.0] * 31
    for dbh, count in classes:
        c = min(dbh // 20, 30)
        g = dbh * dbh / 1e6
        N[c] += count
        G[c] += count * g
        D[c] += count * g * dbh
    s = [m] * 31
    p = 30
    for k in range(6, 30):
        if N[k] / n_stems < 0.01 and N[k + 1] / n_stems < 0.01:
            p = half_even((k - 3) / 2 + 3)
            break

    def sums():
        gr = sum(G)
        dr = sum(D)
        gb = sum(G[c] / s[c] for c in range(31))
        ga = sum((1 - s[c]) * G[c] / s[c] for c in range(31))
        da = sum((1 - s[c]) * D[c] / s[c] for c in range(31))
        return gr, dr, gb, ga, da

    big_p = 1.0
    for _ in range(50):
        if not (abs(big_p - q) > 0.02 and abs(s[p - 1] - s[p]) < 0.2):
            break
        for c in range(31):
            y = 0.005 * abs(c - p)
            if c < p:
                s[c] = min(s[c] + y, 0.9) if q < big_p else max(s[c] - y, 0.1)
            elif c > p:
                s[c] = max(s[c] - y, 0.1) if q < big_p else min(s[c] + y, 0.9)
        gr, dr, gb, ga, da = sums()
        big_p = (dr / gr) / (da / ga)
    for _ in range(10):
        if not abs(big_p - q) > 0.04:
            break
        if q < big_p:
            s = [s[0]] + s[0:30]
        else:
            s = s[1:31] + [s[30]]
        gr, dr, gb, ga, da = sums()
        big_p = (dr / gr) / (da / ga)
    gr, dr, gb, ga, da = sums()
    for _ in range(50):
        r = gr / gb
        if not abs(r - m) > 0.004:
            break
        for c in range(31):
            if m > r and s[c] + 0.01 <= 0.9:
                s[c] += 0.01
            elif m < r and s[c] - 0.01 >= 0.1:
                s[c] -= 0.01
        gr, dr, gb, ga, da = sums()
    return s, gr / gb


def main():
    for name, classes in stands():
        n = sum(c for _, c in classes)
        s, ratio = fit(classes, n, 0.8, 0.3)
        for c in range(31):
            print(f"{name} {c} {s[c]:.12f}")
        print(f"{name} ratio {ratio:.12f}")


if __name__ == "__main__":
    main()
