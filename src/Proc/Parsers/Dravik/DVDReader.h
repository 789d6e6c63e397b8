#pragma once

#include "Host/Decoding/Deinterlacer.h"
#include "Host/Proc/DVDReader.h"

namespace Ostrel::Proc {

/// Opens the disc in a folder or an image, which stays open for as long as the reader lives. The
/// factories serve the previews. Raises as AVFormatContextInputDVD::OpenContext does.
boost::intrusive_ptr<IDVDReader> CreateDVDReader(const ioPath& path,
                                                 const boost::intrusive_ptr<DecoderFactory>& decoderFactory,
                                                 const boost::intrusive_ptr<ProcessingFactory>& processingFactory);

} // namespace Ostrel::Proc
