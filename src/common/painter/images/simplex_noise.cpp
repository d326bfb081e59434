#include "common/painter/images/simplex_noise.h"

namespace simplex_noise_tables {

#define VELLORA_NOISE_PERMUTATION                                                                                      \
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37, 240, \
        21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33,  \
        88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158,  \
        231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63,   \
        161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, \
        198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, 59,   \
        227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101,   \
        155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  \
        228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192,    \
        214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222,     \
        114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180

unsigned char const kPermutation[512] = {VELLORA_NOISE_PERMUTATION, VELLORA_NOISE_PERMUTATION};

#undef VELLORA_NOISE_PERMUTATION

unsigned char const kSimplex4[64][4] = {
    {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 0, 0, 0}, {0, 2, 3, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 2, 3, 0},
    {0, 2, 1, 3}, {0, 0, 0, 0}, {0, 3, 1, 2}, {0, 3, 2, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 3, 2, 0},
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
    {1, 2, 0, 3}, {0, 0, 0, 0}, {1, 3, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 3, 0, 1}, {2, 3, 1, 0},
    {1, 0, 2, 3}, {1, 0, 3, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 3, 1}, {0, 0, 0, 0}, {2, 1, 3, 0},
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
    {2, 0, 1, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {3, 0, 1, 2}, {3, 0, 2, 1}, {0, 0, 0, 0}, {3, 1, 2, 0},
    {2, 1, 0, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {3, 1, 0, 2}, {0, 0, 0, 0}, {3, 2, 0, 1}, {3, 2, 1, 0},
};

} // namespace simplex_noise_tables

namespace {

using simplex_noise_tables::kPermutation;
using simplex_noise_tables::kSimplex4;

// One less than the mathematical floor at 0 and at negative integers; the
// corner this adds or drops lies on the edge of its kernel, so the noise is
// the same either way.
int lattice_floor(float v)
{
    return v > 0.0f ? int(v) : int(v) - 1;
}

int perm(int i)
{
    return kPermutation[i];
}

float grad1(int hash, float x)
{
    int const h = hash & 15;
    float g = 1.0f + float(h & 7);
    if (h & 8)
        g = -g;
    return g * x;
}

float grad2(int hash, float x, float y)
{
    int const h = hash & 7;
    float const u = h < 4 ? x : y;
    float const v = h < 4 ? y : x;
    return ((h & 1) ? -u : u) + ((h & 2) ? -2.0f * v : 2.0f * v);
}

float grad3(int hash, float x, float y, float z)
{
    int const h = hash & 15;
    float const u = h < 8 ? x : y;
    float const v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

float grad4(int hash, float x, float y, float z, float w)
{
    int const h = hash & 31;
    float const u = h < 24 ? x : y;
    float const v = h < 16 ? y : z;
    float const q = h < 8 ? z : w;
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v) + ((h & 4) ? -q : q);
}

// t^4 x g with t = r - d2, or 0 outside the kernel.
float corner(float r, float d2, float g)
{
    float t = r - d2;
    if (t < 0.0f)
        return 0.0f;
    t *= t;
    return t * t * g;
}

} // namespace

float simplex_noise_1d(float x)
{
    int const i0 = lattice_floor(x);
    float const x0 = x - float(i0);
    float const x1 = x0 - 1.0f;

    float t0 = 1.0f - x0 * x0;
    t0 *= t0;
    float const n0 = t0 * t0 * grad1(perm(i0 & 0xff), x0);

    float t1 = 1.0f - x1 * x1;
    t1 *= t1;
    float const n1 = t1 * t1 * grad1(perm((i0 + 1) & 0xff), x1);

    return 0.25f * (n0 + n1);
}

float simplex_noise_2d(float x, float y)
{
    float const F2 = 0.3660254f;
    float const G2 = 0.21132487f;

    float const s = (x + y) * F2;
    int const i = lattice_floor(x + s);
    int const j = lattice_floor(y + s);
    float const t = float(i + j) * G2;
    float const x0 = x - (float(i) - t);
    float const y0 = y - (float(j) - t);

    int const i1 = x0 > y0 ? 1 : 0;
    int const j1 = x0 > y0 ? 0 : 1;

    float const x1 = x0 - float(i1) + G2;
    float const y1 = y0 - float(j1) + G2;
    float const x2 = x0 - 0.57735026f;
    float const y2 = y0 - 0.57735026f;

    int const ii = i & 0xff;
    int const jj = j & 0xff;

    float const n0 = corner(0.5f, x0 * x0 + y0 * y0, grad2(perm(ii + perm(jj)), x0, y0));
    float const n1 = corner(0.5f, x1 * x1 + y1 * y1, grad2(perm(ii + i1 + perm(jj + j1)), x1, y1));
    float const n2 = corner(0.5f, x2 * x2 + y2 * y2, grad2(perm(ii + 1 + perm(jj + 1)), x2, y2));
    return 40.0f * (n0 + n1 + n2);
}

float simplex_noise_3d(float x, float y, float z)
{
    float const F3 = 0.33333334f;
    float const G3 = 0.16666667f;

    float const s = (x + y + z) * F3;
    int const i = lattice_floor(x + s);
    int const j = lattice_floor(y + s);
    int const k = lattice_floor(z + s);
    float const t = float(i + j + k) * G3;
    float const x0 = x - (float(i) - t);
    float const y0 = y - (float(j) - t);
    float const z0 = z - (float(k) - t);

    int i1, j1, k1, i2, j2, k2;
    if (x0 >= y0) {
        if (y0 >= z0) {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        } else if (x0 >= z0) {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 0, k2 = 1;
        } else {
            i1 = 0, j1 = 0, k1 = 1, i2 = 1, j2 = 0, k2 = 1;
        }
    } else {
        if (y0 < z0) {
            i1 = 0, j1 = 0, k1 = 1, i2 = 0, j2 = 1, k2 = 1;
        } else if (x0 < z0) {
            i1 = 0, j1 = 1, k1 = 0, i2 = 0, j2 = 1, k2 = 1;
        } else {
            i1 = 0, j1 = 1, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        }
    }

    float const x1 = x0 - float(i1) + G3;
    float const y1 = y0 - float(j1) + G3;
    float const z1 = z0 - float(k1) + G3;
    float const x2 = x0 - float(i2) + 2.0f * G3;
    float const y2 = y0 - float(j2) + 2.0f * G3;
    float const z2 = z0 - float(k2) + 2.0f * G3;
    float const x3 = x0 - 0.5f;
    float const y3 = y0 - 0.5f;
    float const z3 = z0 - 0.5f;

    int const ii = i & 0xff;
    int const jj = j & 0xff;
    int const kk = k & 0xff;

    float const n0 =
        corner(0.6f, x0 * x0 + y0 * y0 + z0 * z0, grad3(perm(ii + perm(jj + perm(kk))), x0, y0, z0));
    float const n1 = corner(0.6f, x1 * x1 + y1 * y1 + z1 * z1,
                            grad3(perm(ii + i1 + perm(jj + j1 + perm(kk + k1))), x1, y1, z1));
    float const n2 = corner(0.6f, x2 * x2 + y2 * y2 + z2 * z2,
                            grad3(perm(ii + i2 + perm(jj + j2 + perm(kk + k2))), x2, y2, z2));
    float const n3 = corner(0.6f, x3 * x3 + y3 * y3 + z3 * z3,
                            grad3(perm(ii + 1 + perm(jj + 1 + perm(kk + 1))), x3, y3, z3));
    return 32.0f * (n0 + n1 + n2 + n3);
}

float simplex_noise_4d(float x, float y, float z, float w)
{
    float const F4 = 0.309017f;
    float const G4 = 0.1381966f;

    float const s = (x + y + z + w) * F4;
    int const i = lattice_floor(x + s);
    int const j = lattice_floor(y + s);
    int const k = lattice_floor(z + s);
    int const l = lattice_floor(w + s);
    float const t = float(i + j + k + l) * G4;
    float const x0 = x - (float(i) - t);
    float const y0 = y - (float(j) - t);
    float const z0 = z - (float(k) - t);
    float const w0 = w - (float(l) - t);

    int const c = (x0 > y0 ? 32 : 0) + (x0 > z0 ? 16 : 0) + (y0 > z0 ? 8 : 0) + (x0 > w0 ? 4 : 0) +
                  (y0 > w0 ? 2 : 0) + (z0 > w0 ? 1 : 0);
    unsigned char const* rank = kSimplex4[c];

    int const ii = i & 0xff;
    int const jj = j & 0xff;
    int const kk = k & 0xff;
    int const ll = l & 0xff;

    float const offsets[3] = {0.1381966f, 0.2763932f, 0.41458982f};
    float sum = corner(0.6f, x0 * x0 + y0 * y0 + z0 * z0 + w0 * w0,
                       grad4(perm(ii + perm(jj + perm(kk + perm(ll)))), x0, y0, z0, w0));
    // Corner n steps along the axes whose rank is at least 4 - n.
    for (int n = 1; n <= 3; ++n) {
        int const a = rank[0] >= 4 - n;
        int const b = rank[1] >= 4 - n;
        int const cc = rank[2] >= 4 - n;
        int const d = rank[3] >= 4 - n;
        float const xn = x0 - float(a) + offsets[n - 1];
        float const yn = y0 - float(b) + offsets[n - 1];
        float const zn = z0 - float(cc) + offsets[n - 1];
        float const wn = w0 - float(d) + offsets[n - 1];
        sum += corner(0.6f, xn * xn + yn * yn + zn * zn + wn * wn,
                      grad4(perm(ii + a + perm(jj + b + perm(kk + cc + perm(ll + d)))), xn, yn, zn, wn));
    }
    float const x4 = x0 - 0.4472136f;
    float const y4 = y0 - 0.4472136f;
    float const z4 = z0 - 0.4472136f;
    float const w4 = w0 - 0.4472136f;
    sum += corner(0.6f, x4 * x4 + y4 * y4 + z4 * z4 + w4 * w4,
                  grad4(perm(ii + 1 + perm(jj + 1 + perm(kk + 1 + perm(ll + 1)))), x4, y4, z4, w4));
    return 27.0f * sum;
}
