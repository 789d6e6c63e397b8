#pragma once

#include "Host/Core/Path.h"
#include "Host/Core/Property.h"
#include "Host/Core/RefCount.h"

namespace Ostrel::Proc {

class IImageMetadata : public IRefCountable
{
public:
    static inline const std::string EXIF = "Exif";
    static inline const std::string BLOCK_IMAGE = "Image";
    static inline const std::string TAG_ORIENTATION = "Orientation";
    static inline const std::string VALUE = "value";

    /// A property whose child VALUE holds the tag's value; empty when the image lacks the tag.
    virtual Core::Property GetTag(const std::string& standard, const std::string& block,
                                  const std::string& tag) const = 0;
};

struct ImageMetadata
{
    /// Reads the file's EXIF data. A file that is missing, damaged or of an unknown kind has no tags.
    static boost::intrusive_ptr<IImageMetadata> Create(const ioPath& path);
};

} // namespace Ostrel::Proc
