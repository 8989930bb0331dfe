/*
 * Keeps one process-wide override pointer; while it is null, each call asks CGlobalLogic again
 * instead of caching its answer.
 */
#include "ground/IDeviceListLogic.h"

#include "ground/CGlobalLogic.h"

namespace {

IDeviceListLogic* s_setDeviceListLogic = nullptr;

} // namespace

IDeviceListLogic* IDeviceListLogic::current()
{
    return s_setDeviceListLogic ? s_setDeviceListLogic : CGlobalLogic::instance();
}

void IDeviceListLogic::setCurrent(IDeviceListLogic* logic)
{
    s_setDeviceListLogic = logic;
}
