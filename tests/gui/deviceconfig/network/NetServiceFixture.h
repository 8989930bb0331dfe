// What the tests of the placed network-service pages share: each page placed once as a tab of
// the "Network" container, shown for the device node and loaded; the simulator's command of
// each id; and a read answered with a block the library would refuse.
#pragma once

#include "NetworkFixture.h"

#include "deviceconfig/framework/CBlockFields.h"

#include "Varnel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPointer>

#include <functional>

// The simulator's command of a network-service id.
inline int serviceCommand(int id)
{
    static const QHash<int, int> services{
        {11, VARNEL_NET_IPFILTER},     {14, VARNEL_NET_NTP},         {15, VARNEL_NET_ARSP},
        {16, VARNEL_NET_3G},           {17, VARNEL_NET_MOBILE},      {18, VARNEL_NET_UPNP},
        {19, VARNEL_NET_WIFI},         {21, VARNEL_NET_ALARMCENTER}, {22, VARNEL_NET_PMS},
        {23, VARNEL_NET_PMS_CLEAR},    {24, VARNEL_NET_PHONE},       {25, VARNEL_NET_PHONE_MMS},
        {26, VARNEL_NET_DOMAINSERVER}, {27, VARNEL_NET_GODEYE},      {28, VARNEL_NET_KEYBOARD},
        {29, VARNEL_NET_LOCALSDK},     {30, VARNEL_NET_SPVMN},       {31, VARNEL_NET_VPN},
        {32, VARNEL_NET_IPV6},         {33, VARNEL_NET_TUTK},
    };
    return VARNEL_SERVICE_COMMAND_BASE + services.value(id);
}

template <typename T>
T* child(QWidget* page, const char* name)
{
    T* widget = page->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

class NetServiceFixture : public NetworkFixture
{
protected:
    // The placed pages go with the suite: the suites after it in the program find the network
    // window with the tabs it has of its own.
    static void TearDownTestSuite()
    {
        for (QPointer<CConfigPageBase>& page : s_pages)
            delete page.data();
        s_pages.clear();
        NetworkFixture::TearDownTestSuite();
    }
    // The page of type T, placed once under `caption`, shown on its tab and loaded.
    template <typename T>
    T* showPage(const QString& caption)
    {
        CNetworkConfig* network = openNetwork();
        if (!network)
            return nullptr;
        QPointer<CConfigPageBase>& placed = s_pages[caption];
        if (!placed) {
            placed = new T;
            network->placePage(placed, caption);
        }
        network->tabs()->setCurrentWidget(placed);
        EXPECT_TRUE(waitLoaded(placed)) << caption.toStdString();
        m_network = network;
        return qobject_cast<T*>(placed.data());
    }
    // Apply on the page's container: a refusal shows at once (toast() tells it).
    void apply()
    {
        clearToast();
        QTest::mouseClick(applyOf(m_network), Qt::LeftButton);
    }
    bool applyAndWait(int command) { return applyWrites(m_network, command); }
    static QString key(int command, const QString& name)
    {
        return object(command, -1).value(name).toVariant().toString();
    }
    static bool put(int command, const QString& name, const QString& value)
    {
        return sim().Control(QStringLiteral("config put %1 -1 %2 %3").arg(command).arg(name, value))
            == QLatin1String("ok");
    }
    // Answers a new read of the page with its block changed by `edit`, as a device would send
    // it where the configuration library itself would refuse it.
    void deliver(CConfigPageBase* page, int id, const std::function<void(CBlockFields&)>& edit)
    {
        QByteArray block(page->block(), page->blockSize());
        CBlockFields fields(block);
        edit(fields);
        answerWith(page, serviceCommand(id), block);
    }

    CNetworkConfig* m_network = nullptr;

private:
    static inline QHash<QString, QPointer<CConfigPageBase>> s_pages;
};
