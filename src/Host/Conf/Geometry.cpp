#include "Host/Conf/Geometry.h"

#include <algorithm>

namespace Ostrel::Conf {
namespace {

constexpr int32_t ONE = 1 << 16;
constexpr int32_t W_ONE = 1 << 30;

enum Index
{
    A,
    B,
    U,
    C,
    D,
    V,
    X,
    Y,
    W
};

constexpr DisplayMatrix::Values Linear(int a, int b, int c, int d)
{
    return {a * ONE, b * ONE, 0, c * ONE, d * ONE, 0, 0, 0, W_ONE};
}

DisplayMatrix::Values FromOrientation(ImageOrientation orientation)
{
    switch (orientation)
    {
    case ImageOrientation::TopRight:
        return Linear(-1, 0, 0, 1);
    case ImageOrientation::BottomRight:
        return Linear(-1, 0, 0, -1);
    case ImageOrientation::BottomLeft:
        return Linear(1, 0, 0, -1);
    case ImageOrientation::LeftTop:
        return Linear(0, 1, 1, 0);
    case ImageOrientation::RightTop:
        return Linear(0, 1, -1, 0);
    case ImageOrientation::RightBottom:
        return Linear(0, -1, -1, 0);
    case ImageOrientation::LeftBottom:
        return Linear(0, -1, 1, 0);
    default:
        return Linear(1, 0, 0, 1);
    }
}

/// How far the frame reaches below zero on an axis with these two factors.
int32_t Overhang(double widthFactor, double heightFactor, const FrameInfo& frame)
{
    const double lowest = std::min(widthFactor * frame.width, 0.0) + std::min(heightFactor * frame.height, 0.0);
    return static_cast<int32_t>(std::min<double>(-lowest, INT32_MAX));
}

} // namespace

DisplayMatrix::DisplayMatrix(ImageOrientation orientation) : m_values(FromOrientation(orientation)) {}

bool DisplayMatrix::IsValidMatrix() const
{
    return int64_t{m_values[A]} * m_values[D] != int64_t{m_values[B]} * m_values[C];
}

void DisplayMatrix::CorrectTranslation(const FrameInfo& frame)
{
    m_values[X] = Overhang(m_values[A], m_values[C], frame);
    m_values[Y] = Overhang(m_values[B], m_values[D], frame);
}

} // namespace Ostrel::Conf
