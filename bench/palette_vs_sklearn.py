#!/usr/bin/python3
"""Judges kelvaro-cli's main colours against scikit-learn's KMeans.

Both sides cluster the same thing: a 24 MP photo's distinct colours in Oklab,
each weighted by its pixels. Both palettes are rounded to 8-bit sRGB, as a
user gets them, and judged by one cost: the weighted sum of squared Oklab
distances of every distinct colour to its nearest swatch. The photos are
made here (smooth, natural, grainy), so that anyone can run it again:

    bench/palette_vs_sklearn.py build/rel/app/kelvaro-cli [FOLDER]

Needs python3-sklearn (Debian's; scripts/palette-check.sh installs it).
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from sklearn.cluster import KMeans

W, H = 6000, 4000


def srgb_linear(v):
    c = v / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


# Oklab's two matrices: linear sRGB to LMS, and cube-rooted LMS to Lab.
M1 = np.array([[0.4122214708, 0.5363325363, 0.0514459929],
               [0.2119034982, 0.6806995451, 0.1073969566],
               [0.0883024619, 0.2817188376, 0.6299787005]])
M2 = np.array([[0.2104542553, 0.7936177850, -0.0040720468],
               [1.9779984951, -2.4285922050, 0.4505937099],
               [0.0259040371, 0.7827717662, -0.8086757660]])


def oklab(rgb):
    return np.cbrt(srgb_linear(rgb.astype(np.float64)) @ M1.T) @ M2.T


def srgb_of_oklab(lab):
    lin = np.clip((lab @ np.linalg.inv(M2).T) ** 3 @ np.linalg.inv(M1).T, 0, 1)
    c = np.where(lin <= 0.0031308, 12.92 * lin, 1.055 * lin ** (1 / 2.4) - 0.055)
    return np.clip(np.round(c * 255), 0, 255)


def photos(rng):
    y, x = np.mgrid[0:H, 0:W].astype(np.float32)
    smooth = np.stack([128 + 100 * np.sin(x * 0.0011 + y * 0.0003),
                       128 + 90 * np.cos(y * 0.0013),
                       128 + 60 * np.sin((x + y) * 0.0007)], axis=-1)
    # A sky over a field, a sun-yellow object, a red roof, a white wall.
    t = y / H
    sky = np.stack([90 + 80 * t, 140 + 70 * t, 230 - 20 * t], axis=-1)
    field = np.stack([70 + 40 * np.sin(x * 0.003) * np.cos(y * 0.004), 120 + 30 * np.sin(x * 0.001 + y * 0.002),
                      40 + 15 * np.cos(x * 0.005)], axis=-1)
    natural = np.where((y < 0.45 * H)[..., None], sky, field)
    natural[(x - 4200) ** 2 + (y - 2900) ** 2 < 560 ** 2] = (235, 200, 40)
    natural[(x > 800) & (x < 1900) & (y > 1500) & (y < 2100)] = (170, 40, 35)
    natural[(x > 800) & (x < 1900) & (y > 2100) & (y < 2900)] = (225, 222, 214)
    noise = lambda a: rng.normal(0, a, (H, W, 3)).astype(np.float32)
    return {
        "smooth": smooth,
        "natural": natural + noise(3),
        "grainy": smooth + noise(12),
    }


def write_ppm(path, rgb):
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (W, H))
        f.write(np.clip(np.round(rgb), 0, 255).astype(np.uint8).tobytes())


def cost(points, weights, swatches_rgb):
    centres = oklab(np.asarray(swatches_rgb, dtype=np.float64))
    best = np.full(len(points), np.inf)
    for c in centres:
        best = np.minimum(best, ((points - c) ** 2).sum(axis=1))
    return float((weights * best).sum())


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    cli = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="palette-check-")
    rng = np.random.default_rng(7)
    print("| photo | distinct colours | K | Kelvaro cost | sklearn best of 10 | ratio | Kelvaro s (whole run) "
          "| sklearn fit s (10 inits) | sklearn s (its count + fit) |")
    print("|---|---|---|---|---|---|---|---|---|")
    for name, rgb in photos(rng).items():
        path = os.path.join(folder, name + ".ppm")
        write_ppm(path, rgb)
        start = time.perf_counter()
        pixels = np.clip(np.round(rgb), 0, 255).astype(np.uint32).reshape(-1, 3)
        packed = pixels[:, 0] << 16 | pixels[:, 1] << 8 | pixels[:, 2]
        colours, counts = np.unique(packed, return_counts=True)
        del pixels, packed
        distinct = np.stack([colours >> 16, colours >> 8 & 255, colours & 255], axis=-1)
        points = oklab(distinct)
        weights = counts.astype(np.float64)
        counting_s = time.perf_counter() - start
        for k in (2, 6, 16):
            start = time.perf_counter()
            out = subprocess.run([cli, "palette", path, "-k", str(k)], capture_output=True, text=True, check=True)
            kelvaro_s = time.perf_counter() - start
            rows = [line.split(",") for line in out.stdout.splitlines()[1:]]
            ours = [[int(r[2]), int(r[3]), int(r[4])] for r in rows]
            start = time.perf_counter()
            fit = KMeans(n_clusters=k, init="k-means++", n_init=10, random_state=0).fit(points, sample_weight=weights)
            sklearn_s = time.perf_counter() - start
            theirs = srgb_of_oklab(fit.cluster_centers_)
            a, b = cost(points, weights, ours), cost(points, weights, theirs)
            print(f"| {name} | {len(colours):,} | {k} | {a:.1f} | {b:.1f} | {a / b:.4f} | {kelvaro_s:.2f} "
                  f"| {sklearn_s:.2f} | {counting_s + sklearn_s:.2f} |", flush=True)


if __name__ == "__main__":
    main()
