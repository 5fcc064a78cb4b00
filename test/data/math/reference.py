#!/usr/bin/python3
"""Independent reference values for the math library tests.

Run with Debian's /usr/bin/python3 (numpy). Every value is derived from the
geometry (standard rotation matrices, Rodrigues' formula, least squares, the
C library's own generator through ctypes), not from the engine's formulas, and
printed as C++ initialisers that the tests in test/math/ hold.

Conventions used to map the engine's types onto numpy:
- An orientation matrix has rows right, up, forward (the frame's axes in world
  coordinates), so it is the transpose of the column rotation matrix R that
  carries the identity frame onto it.
- Angles (pitch, bank, heading): R = Ry(heading) Rx(pitch) Rz(bank) with the
  standard right-handed rotation matrices (a positive pitch lowers forward).
"""

import ctypes
import math

import numpy as np

np.set_printoptions(precision=9)


def f(x):
    return "%.9gf" % x


def v3(v):
    return "{%s, %s, %s}" % (f(v[0]), f(v[1]), f(v[2]))


def m3(rows):
    return "{%s, %s, %s}" % (v3(rows[0]), v3(rows[1]), v3(rows[2]))


def rx(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])


def ry(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def rz(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def orient_from_angles(p, b, h):
    """Rows right, up, forward."""
    return (ry(h) @ rx(p) @ rz(b)).T


def rodrigues(axis, angle):
    """Column matrix of a right-handed rotation by angle about the unit axis."""
    k = np.asarray(axis, dtype=float)
    k = k / np.linalg.norm(k)
    kx = np.array([[0, -k[2], k[1]], [k[2], 0, -k[0]], [-k[1], k[0], 0]])
    return np.eye(3) * math.cos(angle) + math.sin(angle) * kx + (1 - math.cos(angle)) * np.outer(k, k)


def section(title):
    print()
    print("// ---- %s" % title)


# --------------------------------------------------------------------------
section("matrix_from_angles: {pitch, bank, heading} -> rows")
ANGLE_CASES = [
    (0.0, 0.0, 0.0),
    (0.3, 0.0, 0.0),
    (0.0, 0.4, 0.0),
    (0.0, 0.0, 0.5),
    (math.radians(30), 0.0, math.radians(45)),
    (-0.7, 1.1, 2.5),
    (1.2, -0.4, -1.3),
    (-1.5, 2.9, 4.0),
]
for p, b, h in ANGLE_CASES:
    print("{{%s, %s, %s}, %s}," % (f(p), f(b), f(h), m3(orient_from_angles(p, b, h))))

# --------------------------------------------------------------------------
section("matrix_multiply(dst, a, b) = b (row-major) times a")
A = orient_from_angles(0.2, -0.5, 1.0)
B = orient_from_angles(-0.9, 0.3, 2.2)
print("a = %s" % m3(A))
print("b = %s" % m3(B))
print("b_in_a = %s" % m3(B @ A))
# The product composes: a frame b given inside frame a, carried into a's parent.
# Check that it equals the frame whose rotation is Ra Rb.
Ra = A.T
Rb = B.T
assert np.allclose((Ra @ Rb).T, B @ A)

section("vec3d_rotate / vec3d_unrotate of (1.5, -2, 0.25) by a")
v = np.array([1.5, -2.0, 0.25])
print("rotated = %s" % v3(A @ v))
print("unrotated = %s" % v3(A.T @ v))

# --------------------------------------------------------------------------
section("matrix_from_axis_angle: {angle, axis} -> rows (Rodrigues)")
AXIS_CASES = [
    (0.5, (1, 0, 0)),
    (0.5, (0, 1, 0)),
    (0.5, (0, 0, 1)),
    (1.3, (1, 2, 2)),
    (-2.0, (0.3, -0.5, 0.8)),
    (3.0, (-1, 1, 0.5)),
]
for angle, axis in AXIS_CASES:
    k = np.array(axis, dtype=float)
    k /= np.linalg.norm(k)
    print("{%s, %s, %s}," % (f(angle), v3(k), m3(rodrigues(k, angle).T)))

# --------------------------------------------------------------------------
section("vec3d_rotate_about_axis: {p, angle, axis_point, axis_dir} -> dst")
# The engine turns local (x, y) to (x cos a + y sin a, -x sin a + y cos a) in a
# frame whose forward is the axis and right x up = forward: that is a
# right-handed rotation by -a about the axis.
ROT_CASES = [
    ((0, 0, 1), 0.7, (0, 0, 0), (0, 1, 0)),
    ((1, 2, 3), 1.1, (0.5, -1, 2), (0, 0, 1)),
    ((4, -1, 0.5), -0.4, (1, 1, 1), (1, 2, -2)),
    ((2, 0, 0), 2.5, (0, 0, 0), (0, 1, 0)),
]
for p, angle, q, axis in ROT_CASES:
    k = np.array(axis, dtype=float)
    k /= np.linalg.norm(k)
    dst = np.array(q) + rodrigues(k, -angle) @ (np.array(p, dtype=float) - np.array(q))
    print("{%s, %s, %s, %s, %s}," % (v3(p), f(angle), v3(q), v3(k), v3(dst)))

# --------------------------------------------------------------------------
section("vec3d_slerp_toward: {from, to, fraction} -> dst")
SLERP_CASES = [
    ((1, 0, 0), (0, 1, 0), 0.5),
    ((1, 0, 0), (0, 1, 0), 1.0),
    ((0, 0, 1), (1, 0, 0), 0.25),
    ((1, 2, 2), (-2, 1, 0.5), 0.6),
]
for a, b, t in SLERP_CASES:
    a = np.array(a, dtype=float) / np.linalg.norm(a)
    b = np.array(b, dtype=float) / np.linalg.norm(b)
    omega = math.acos(np.dot(a, b))
    dst = (math.sin((1 - t) * omega) * a + math.sin(t * omega) * b) / math.sin(omega)
    print("{%s, %s, %s, %s}," % (v3(a), v3(b), f(t), v3(dst)))

# --------------------------------------------------------------------------
section("matrix_trackball: {dx, dy} -> rows")
# A drag of (dx, dy) pixels on a ball of radius 100 tilts the view by the angle
# whose tangent is d / 100 about the screen axis perpendicular to the drag
# (screen y grows downward, so the drag is (dx, -dy) in view space).
for dx, dy in [(30, 0), (0, -40), (25, 60), (-120, 35)]:
    x, y = float(dx), float(-dy)
    d = math.hypot(x, y)
    theta = math.atan2(d, 100.0)
    axis = np.array([-y, x, 0.0]) / d
    rows = rodrigues(axis, theta).T
    print("{%d, %d, %s}," % (dx, dy, m3(rows)))

# --------------------------------------------------------------------------
section("vec3d_project_onto_plane_equation: {plane a b c d, p} -> dst")
for pl, p in [((0, 0, 1, -2), (3, 4, 5)), ((1, 2, 2, 3), (1, -1, 4)), ((0.5, -1, 0.25, 0), (2, 2, 2))]:
    n = np.array(pl[:3], dtype=float)
    p = np.array(p, dtype=float)
    # The foot of the perpendicular from p to the plane.
    t = -(n @ p + pl[3]) / (n @ n)
    print("{{%s, %s, %s, %s}, %s, %s}," % (f(pl[0]), f(pl[1]), f(pl[2]), f(pl[3]), v3(p), v3(p + t * n)))

# --------------------------------------------------------------------------
section("lines_closest_params: {p0, d0, p1, d1} -> s, t (least squares)")
for p0, d0, p1, d1 in [
    ((0, 0, 0), (1, 0, 0), (0, 1, 5), (0, 0, 1)),
    ((1, 2, 3), (1, 1, 0), (-2, 0, 1), (0, 1, 1)),
    ((0.5, -1, 2), (2, -1, 0.5), (3, 3, 3), (-1, 0.5, 2)),
]:
    p0, d0, p1, d1 = (np.array(x, dtype=float) for x in (p0, d0, p1, d1))
    # Minimise |p0 + s d0 - p1 - t d1|.
    M = np.stack([d0, -d1], axis=1)
    (s, t), *_ = np.linalg.lstsq(M, p1 - p0, rcond=None)
    print("{%s, %s, %s, %s, %s, %s}," % (v3(p0), v3(d0), v3(p1), v3(d1), f(s), f(t)))

# --------------------------------------------------------------------------
section("segment/ray sphere entry points: {start, end, centre, radius} -> entry")
for s, e, c, r in [
    ((0, 0, 0), (10, 0, 0), (5, 1, 0), 2),
    ((-3, 2, 1), (4, -1, 2), (1, 0, 1), 1.5),
]:
    s, e, c = (np.array(x, dtype=float) for x in (s, e, c))
    u = (e - s) / np.linalg.norm(e - s)
    # |s + u t - c| = r, smaller root.
    w = s - c
    bq = 2 * (u @ w)
    cq = w @ w - r * r
    t = (-bq - math.sqrt(bq * bq - 4 * cq)) / 2
    print("{%s, %s, %s, %s, %s}," % (v3(s), v3(e), v3(c), f(r), v3(s + u * t)))

# --------------------------------------------------------------------------
section("point_in_polygon texture coordinates: barycentric in triangle (v0, v1, v2)")
tri = [np.array(x, dtype=float) for x in ((0, 0, 0), (4, 0, 0), (0, 4, 0))]
uv = [(0.0, 0.0), (1.0, 0.0), (0.0, 1.0)]
for p in [(1, 1, 0), (0.5, 2.5, 0)]:
    p = np.array(p, dtype=float)
    T = np.stack([tri[1] - tri[0], tri[2] - tri[0]], axis=1)
    (al, be), *_ = np.linalg.lstsq(T, p - tri[0], rcond=None)
    u_ = (1 - al - be) * uv[0][0] + al * uv[1][0] + be * uv[2][0]
    v_ = (1 - al - be) * uv[0][1] + al * uv[1][1] + be * uv[2][1]
    print("{%s, %s, %s}," % (v3(p), f(u_), f(v_)))

# --------------------------------------------------------------------------
section("sphere_sweep_polygon_edges: earliest contact by dense search")


def seg_dist(p, a, b):
    ab = b - a
    t = np.clip(((p - a) @ ab) / (ab @ ab), 0, 1)
    return np.linalg.norm(p - (a + t * ab)), a + t * ab


def first_contact(start, move, r, poly):
    best = None
    n = len(poly)
    ts = np.linspace(0, 1, 200001)
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        for t in ts:
            d, q = seg_dist(start + move * t, a, b)
            if d <= r:
                if best is None or t < best[0]:
                    best = (t, q)
                break
    return best


square = [np.array(x, dtype=float) for x in ((0, 0, 0), (4, 0, 0), (4, 4, 0), (0, 4, 0))]
for start, move, r in [
    ((2, -3, 0), (0, 4, 0), 1.0),        # straight at the edge y = 0
    ((-2, -2, 0), (3, 3, 0), 1.0),       # at the corner (0, 0)
    ((6, 2, 3), (-3, 0, -3), 1.5),       # down and across onto the edge x = 4
]:
    start, move = np.array(start, dtype=float), np.array(move, dtype=float)
    t, q = first_contact(start, move, r, square)
    print("{%s, %s, %s, %s, %s}," % (v3(start), v3(move), f(r), f(t), v3(q)))

# --------------------------------------------------------------------------
section("C library generator (glibc rand through ctypes)")
libc = ctypes.CDLL("libc.so.6")
libc.srand(12345)
draws = [libc.rand() for _ in range(64)]
words = []
for i in range(32):
    words.append(((draws[2 * i] * 32768 + draws[2 * i + 1]) & 0xFFFFFFFF))
signed = [w - (1 << 32) if w >= (1 << 31) else w for w in words]
print("seeded table after srand(12345) = {%s}" % ", ".join("%d" % w for w in signed))


def seeded(s):
    s &= 0xFFFFFFFF
    v = words[s & 31] ^ words[(s >> 4) & 31] ^ words[(s >> 8) & 31]
    return v - (1 << 32) if v >= (1 << 31) else v


for s in [0, 1, 17, 255, 4095, 8191, 123456, -1, -77777]:
    v = seeded(s)
    print("{%d, %d, %s}," % (s, v, f((v & 65535) / 65536.0)))

libc.srand(7)
r = [libc.rand() for _ in range(6)]
print("srand(7) fractions = {%s}" % ", ".join(f(np.float32(x) * np.float32(2.0 ** -31)) for x in r))

# --------------------------------------------------------------------------
section("fix_mul / fix_mul_div (exact integers)")


def wrap32(x):
    x &= 0xFFFFFFFF
    return x - (1 << 32) if x >= (1 << 31) else x


for a, b in [(65536, 65536), (-65536, 32768), (3 << 16, 2 << 16), (-1, 1), (1, 1), (98304, -98304),
             (0x7FFFFFFF, 0x7FFFFFFF), (-0x80000000, 0x7FFFFFFF), (12345678, -87654)]:
    print("{%d, %d, %d}," % (a, b, wrap32((a * b) >> 16)))
for a, b, d in [(65536, 65536, 65536), (5, 7, 0), (-7, 3, 2), (7, -3, 2), (0x40000000, 4, 2),
                (-100000, 300000, 7)]:
    q = abs(a * b) // abs(d) if d else 0
    if d and (a * b < 0) != (d < 0):
        q = -q
    print("{%d, %d, %d, %d}," % (a, b, d, wrap32(q)))

# --------------------------------------------------------------------------
section("string_scramble (offset 80, modulus 40)")


def scramble(text):
    data = text.encode("latin-1")[:17]
    n = len(data)
    out = []
    for i in range(n):
        run = 80
        for j in range(1, n):
            x = data[i % (j + 1)] ^ data[j] ^ run
            if x >= 128:
                x -= 256
            rem = int(math.fmod(x, 40))  # truncating remainder
            run = rem + 80
        out.append(run)
    return bytes(out).decode("latin-1")


for t in ["", "a", "ab", "cheat", "Hello, World!", "ABCDEFGHIJKLMNOPQ", "\xe9t\xe9 \xff\x80"]:
    print('{"%s", "%s"},' % ("".join("\\x%02x" % ord(c) if ord(c) > 126 else c for c in t),
                             scramble(t).replace("\\", "\\\\").replace('"', '\\"')))
