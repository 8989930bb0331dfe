// The Channel Manager tests' device: a recorder (device type 3) with 4 analog and 8 digital
// channels and four devices on its network, shown in the Device Config window.
#pragma once

#include "../framework/DeviceConfigFixture.h"

#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/FunctionIds.h"
#include "deviceconfig/general/CChannelManagerConfig.h"

#include <QTabWidget>

class ChannelManagerFixture : public DeviceConfigFixture
{
protected:
    static void SetUpTestSuite()
    {
        CDeviceSimulator::Options options;
        options.channels = 4;
        options.digitalChannels = 8;
        options.extra = QStringList{QStringLiteral("--device-type"), QStringLiteral("3"),
                                    QStringLiteral("--remote-devices"), QStringLiteral("4")};
        startDevice(options);
    }

    CChannelManagerConfig* openManager()
    {
        select(-1);
        open(fn::Channels);
        return qobject_cast<CChannelManagerConfig*>(m_window->pageOf(fn::Channels));
    }
    // The tab of `page` in front, its block read from the device.
    CConfigPageBase* showTab(CChannelManagerConfig* manager, CConfigPageBase* page)
    {
        manager->tabs()->setCurrentWidget(page);
        EXPECT_TRUE(waitLoaded(page));
        return page;
    }
    static void putInt(char* block, int at, int32_t value) { std::memcpy(block + at, &value, 4); }
    static void putText(char* block, int at, const char* text, size_t width)
    {
        std::memcpy(block + at, text, std::min(std::strlen(text), width));
    }
};
