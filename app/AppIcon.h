#pragma once

#include <QIcon>

namespace varnelo {

// The program icon, rendered from the SVG built into the program at the usual icon sizes.
QIcon AppIcon();

}  // namespace varnelo
