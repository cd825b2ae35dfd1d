// VKT8, the on-line module: works directly on a running controller over the
// serial link.
#pragma once

namespace plat {
struct Platform;
}

namespace vkt8 {

void RunVkt8(plat::Platform &platform);

} // namespace vkt8
