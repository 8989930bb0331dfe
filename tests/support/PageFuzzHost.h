// Start-up shared by the fuzz targets of the configuration pages: an offscreen application
// that lives as long as the fuzzer, the pages' log lines silenced (they would drown the
// fuzzer's own output) and the binding a configuration window would make, so every reply
// the target feeds is for the pages.
#pragma once

#include <QApplication>
#include <QByteArray>

#include "deviceconfig/framework/CDeviceConfigPanel.h"

inline void startPageFuzzHost(const char* name, int channel)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static QByteArray program(name);
    static char* argv[] = {program.data(), nullptr};
    new QApplication(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    CDeviceConfigPanel::s_deviceId = 1;
    CDeviceConfigPanel::s_channel = channel;
}
