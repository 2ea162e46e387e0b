// What a bitmap fill's image gives the GDI device for a native pattern brush: a GDI bitmap image
// its bitmap and colours, a device-independent image a packed copy, or a solid brush when its
// first two palette colours are equal.
#pragma once

#include "device/gdi_device.h"
#include "image/image_ref.h"

namespace crv {

// False for the other kinds and for missing images.
bool ReadImageBrush(const CImageRef& image, ImageBrush& brush);

}  // namespace crv
