#include "common/painter/tools/tindra_raster.h"

namespace tindra {

// The signed area one edge adds to the cells of its window rows: the
// running sum of a row's cells is then the winding coverage of each pixel.
// The window is [0, width] wide; an edge part outside it runs along its
// border, which leaves the coverage inside unchanged.
void PolygonScratch::AddEdge(float x0, float y0, float x1, float y1, int width, int height)
{
    if (y0 == y1)
        return;
    float direction = 1.0f;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        direction = -1.0f;
    }
    float const dxdy = (x1 - x0) / (y1 - y0);
    float const limit = float(width);
    int const first = std::max(0, int(std::max(std::floor(y0), -1.0f)));
    int const last = std::min(height, int(std::min(std::ceil(y1), float(height))));
    for (int row = first; row < last; ++row) {
        float const top = std::max(float(row), y0);
        float const bottom = std::min(float(row + 1), y1);
        float const d = (bottom - top) * direction;
        float const xa = std::clamp(x0 + (top - y0) * dxdy, 0.0f, limit);
        float const xb = std::clamp(x0 + (bottom - y0) * dxdy, 0.0f, limit);
        float* const cells = mCells.get() + std::size_t(row) * STRIDE;
        float const left = std::min(xa, xb), right = std::max(xa, xb);
        int const i0 = int(left);
        int const i1 = int(std::ceil(right));
        if (i1 <= i0 + 1) {
            // Within one pixel: split by the mean position.
            float const mid = 0.5f * (xa + xb) - float(i0);
            cells[i0] += d - d * mid;
            cells[i0 + 1] += d * mid;
            continue;
        }
        float const inverse = 1.0f / (right - left);
        float const f0 = left - float(i0);
        float const a0 = 0.5f * inverse * (1.0f - f0) * (1.0f - f0);
        float const f1 = right - float(i1) + 1.0f;
        float const am = 0.5f * inverse * f1 * f1;
        cells[i0] += d * a0;
        if (i1 == i0 + 2) {
            cells[i0 + 1] += d * (1.0f - a0 - am);
        } else {
            float const a1 = inverse * (1.5f - f0);
            cells[i0 + 1] += d * (a1 - a0);
            for (int i = i0 + 2; i < i1 - 1; ++i)
                cells[i] += d * inverse;
            float const a2 = a1 + float(i1 - i0 - 3) * inverse;
            cells[i1 - 1] += d * (1.0f - a2 - am);
        }
        cells[i1] += d * am;
    }
}

} // namespace tindra
