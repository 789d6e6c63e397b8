#pragma once

namespace Ostrel {

enum class MediaType
{
    None = 0,
    Video = 1,
    Audio = 2,
    BitmapSubtitle = 3,
    TextSubtitle = 4,
};

} // namespace Ostrel
