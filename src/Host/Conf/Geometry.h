#pragma once

#include <array>
#include <cstdint>

namespace Ostrel {

/// Luma samples to cut off each edge of a decoded frame.
struct FrameCropping
{
    uint32_t top = 0;
    uint32_t bottom = 0;
    uint32_t left = 0;
    uint32_t right = 0;

    bool operator==(const FrameCropping&) const = default;
};

namespace Conf {

struct FrameInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pixelAspectNum = 1;
    uint32_t pixelAspectDen = 1;
};

/// Where an equirectangular 360-degree video looks, in degrees as 16.16 fixed-point numbers.
struct SphericalInfo
{
    int32_t yaw = 0;
    int32_t pitch = 0;
    int32_t roll = 0;
};

/// The EXIF values: where the stored image's first row and first column belong.
enum class ImageOrientation : int64_t
{
    TopLeft = 1,
    TopRight,
    BottomRight,
    BottomLeft,
    LeftTop,
    RightTop,
    RightBottom,
    LeftBottom,
};

/// The transformation matrix of ISO/IEC 14496-12, {a, b, u, c, d, v, x, y, w}: the stored point
/// (p, q) is shown at (ap + cq + x, bp + dq + y). u, v and w are 2.30 fixed-point numbers, the others 16.16.
class DisplayMatrix
{
public:
    using Values = std::array<int32_t, 9>;

    /// The identity.
    DisplayMatrix() : DisplayMatrix(ImageOrientation::TopLeft) {}
    explicit DisplayMatrix(const Values& values) : m_values(values) {}

    /// The identity for a value that EXIF doesn't define.
    explicit DisplayMatrix(ImageOrientation orientation);

    const Values& GetValues() const { return m_values; }

    /// False for a matrix that collapses the picture, such as one of zeros.
    bool IsValidMatrix() const;

    /// Sets x and y so that the transformed frame has its top left corner at the origin.
    void CorrectTranslation(const FrameInfo& frame);

    bool operator==(const DisplayMatrix&) const = default;

private:
    Values m_values;
};

} // namespace Conf
} // namespace Ostrel
