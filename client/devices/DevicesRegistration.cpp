// The library plugs the maker's connection into start-up and shut-down when it is loaded. The
// login and device-control modules are put into the router by the lifecycle, which builds them
// with their parts.
#include "devices/CLoginDeviceMdl.h"

namespace {

[[maybe_unused]] const bool g_devicesRegistered = [] {
    CLoginDeviceMdl::RegisterServices();
    return true;
}();

} // namespace
