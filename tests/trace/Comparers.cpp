#include "trace/Comparison.h"

namespace Ostrel::Test {

std::unique_ptr<Comparer> CreateComparer(AVCodecID codec)
{
    switch (codec)
    {
    default:
        return nullptr;
    }
}

} // namespace Ostrel::Test
