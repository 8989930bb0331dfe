// The library plugs its device side in when it is loaded: the login and device-control
// modules into the router and the maker's connection into start-up and shut-down.
#include "devices/CDevControlMdl.h"
#include "devices/CLoginDeviceMdl.h"

namespace {

[[maybe_unused]] const bool g_devicesRegistered = [] {
    CLoginDeviceMdl::Register();
    CDevControlMdl::Register();
    return true;
}();

} // namespace
