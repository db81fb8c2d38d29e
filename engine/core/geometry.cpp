/*
 * Composes and inverts the 2D affine transforms that nodes use to carry points between spaces.
 */
#include "engine/core/geometry.h"

namespace engine {

AffineTransform AffineTransform::concat(const AffineTransform& in) const {
    return {a * in.a + c * in.b, b * in.a + d * in.b,        a * in.c + c * in.d,
            b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty};
}

AffineTransform AffineTransform::inverted() const {
    const float det = a * d - b * c;
    // A zero scale on either axis gives 0 here; dividing by it would yield infinities.
    if (det == 0.0f) {
        return {};
    }
    const float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

}  // namespace engine
