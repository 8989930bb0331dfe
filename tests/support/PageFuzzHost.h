// Start-up shared by the fuzz targets of the configuration pages: an offscreen application
// that lives as long as the fuzzer, the pages' log lines silenced (they would drown the
// fuzzer's own output). The pages live outside any window: each is given the selection a
// window would hold (bindFuzzPage), so every reply the target feeds is for the pages.
#pragma once

#include <QApplication>
#include <QByteArray>

#include "deviceconfig/framework/CConfigPageBase.h"

// The device every fed reply comes from.
constexpr long kFuzzDevice = 1;

inline void bindFuzzPage(CConfigPageBase& page, int channel)
{
    page.setSelection(kFuzzDevice, channel);
}

inline void startPageFuzzHost(const char* name)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static QByteArray program(name);
    static char* argv[] = {program.data(), nullptr};
    new QApplication(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}
