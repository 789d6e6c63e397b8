/*
 * Reads a picture's EXIF data when the object is built and answers tag lookups from that stored
 * copy, so later changes to the file don't show. An exception from Exiv2 during the read is logged
 * and ends as an empty set of tags.
 */
#include "Host/Proc/ImageMetadata.h"

#include "Host/Core/Files.h"

#include <exiv2/error.hpp>
#include <exiv2/image.hpp>
#include <glog/logging.h>

#include <cstdlib>
#include <mutex>

namespace Ostrel::Proc {
namespace {

// Exiv2 writes to standard error unless told otherwise, and its XMP parser must not be set up by two threads.
void SetUpExiv2()
{
    Exiv2::LogMsg::setHandler([](int, const char* text) { VLOG(11) << "Exiv2: " << text; });
    Exiv2::XmpParser::initialize();
    std::atexit(Exiv2::XmpParser::terminate); // frees the namespaces that it has met in files
}

Exiv2::ExifData ReadExif(const ioPath& path)
{
    static std::once_flag setUp;
    // Other threads wait here until the set-up is finished, so none opens an image before it.
    std::call_once(setUp, SetUpExiv2);
    try
    {
        const auto image = Exiv2::ImageFactory::open(path.local_name());
        image->readMetadata();
        return image->exifData();
    }
    catch (const std::exception& error)
    {
        VLOG(11) << "No image metadata: " << error.what();
        return {};
    }
}

class ExifMetadata final : public RefCounted<IImageMetadata>
{
public:
    explicit ExifMetadata(const ioPath& path) : m_exif(Core::IsRegularFile(path) ? ReadExif(path) : Exiv2::ExifData())
    {
    }

    Core::Property GetTag(const std::string& standard, const std::string& block, const std::string& tag) const override
    {
        // Exiv2 joins the three parts of a key with dots: "Exif", "Image" and "Orientation" make
        // "Exif.Image.Orientation".
        const std::string key = standard + '.' + block + '.' + tag;
        // A linear search; if a key occurs twice, the first entry wins.
        const auto entry = std::ranges::find(m_exif, key, &Exiv2::Exifdatum::key);
        Core::Property result(tag);
        if (entry != m_exif.end())
            result.SetChild(VALUE, entry->toString());
        return result;
    }

private:
    Exiv2::ExifData m_exif;
};

} // namespace

boost::intrusive_ptr<IImageMetadata> ImageMetadata::Create(const ioPath& path)
{
    return new ExifMetadata(path);
}

} // namespace Ostrel::Proc
