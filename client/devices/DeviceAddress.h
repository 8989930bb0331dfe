// The address of a device record as the connections log in with it: a host name becomes the
// first IPv4 address it resolves to, before the SDK sees it.
#pragma once

#include "api/PelkClient.h"

#include <QByteArray>
#include <QString>

// First IPv4 address of a host name, dotted; empty when the name does not resolve.
QString ResolveIpv4(const QByteArray& host);
bool IsDottedIpv4(const char* text);
// Leaves a dotted IPv4 address alone and replaces a host name with its first IPv4 address.
// False (the record unchanged) when the name does not resolve.
bool ResolveDeviceAddress(Pelk_DeviceInfo& device);
