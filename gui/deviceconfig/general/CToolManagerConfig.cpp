#include "CToolManagerConfig.h"

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/ConfigPageTable.h"
#include "deviceconfig/framework/FunctionIds.h"
#include "deviceconfig/framework/TabContainerForm.h"

#include <QAbstractButton>
#include <QMetaMethod>
#include <QTabWidget>

namespace {

// The page table's row of a slot: the rows of the function are the slots, in slot order.
const cfg::PageRow* toolRowOf(CToolManagerConfig::Tab tab)
{
    const std::vector<const cfg::PageRow*> rows = cfg::partsOf(fn::Tools);
    return tab >= 0 && tab < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(tab)] : nullptr;
}

} // namespace

CToolManagerConfig::CToolManagerConfig(QWidget* parent, bool withPages) : QWidget(parent)
{
    m_tabs = tabform::build(this, this, &CToolManagerConfig::onApply, &CToolManagerConfig::onOk,
                            &CToolManagerConfig::onCancel);
    // Cancel leaves without a save: the button's second link.
    for (QObject* child : children()) {
        auto* button = qobject_cast<QAbstractButton*>(child);
        if (button && button->property("formName").toString() == QLatin1String("toolButtonCancel"))
            connect(button, &QAbstractButton::clicked, this, &CToolManagerConfig::returnToMainPanel);
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, &CToolManagerConfig::onTabChanged);

    if (!withPages)
        return;
    // The tab pages, each made from its row with this container as parent.
    for (int tab = 0; tab < TabCount; ++tab)
        if (const cfg::PageRow* row = toolRowOf(static_cast<Tab>(tab)))
            setTabPage(static_cast<Tab>(tab), qobject_cast<CConfigPageBase*>(row->create(this)));
}

CConfigPageBase* CToolManagerConfig::tabPage(Tab tab) const
{
    return tab >= 0 && tab < TabCount ? m_pages[tab] : nullptr;
}

void CToolManagerConfig::relay(QObject* from, const char* signal, QObject* to, const char* method)
{
    // Both ends are looked up by signature so that a page lacking one (a test page, a page
    // of a later build) just goes without that relay.
    const QMetaObject* source = from->metaObject();
    const QMetaObject* target = to->metaObject();
    const int signalIndex = source->indexOfSignal(signal);
    int methodIndex = target->indexOfSlot(method);
    if (methodIndex < 0)
        methodIndex = target->indexOfSignal(method);
    if (signalIndex < 0 || methodIndex < 0)
        return;
    connect(from, source->method(signalIndex), to, target->method(methodIndex));
}

void CToolManagerConfig::setTabPage(Tab tab, CConfigPageBase* page)
{
    if (tab < 0 || tab >= TabCount || !page || m_pages[tab])
        return;
    m_pages[tab] = page;
    page->setParent(this);
    int index = 0;
    for (int slot = 0; slot < tab; ++slot)
        index += m_pages[slot] ? 1 : 0;
    const cfg::PageRow* row = toolRowOf(tab);
    m_tabs->insertTab(index, page, row ? tr(row->tab) : QString());

    if (tab == UserManagerTab) {
        relay(this, "updateUserManagerResult(long,int,int,int)", page, "onUpdateUserManagerResult(long,int,int,int)");
        relay(this, "updateUserManagerInfo(long,int,int,char*,int)", page,
              "onUpdateUserManagerInfo(long,int,int,char*,int)");
    } else if (tab == OtherFunctionTab) {
        relay(this, "updateDeviceExportConfig(long,int,int,char*,int)", page,
              "onUpdateExportDeviceConfig(long,int,int,char*,int)");
        relay(page, "startUpgrade(char*,int,int)", this, "startUpgrade(char*,int,int)");
        relay(page, "returnToMainPanel()", this, "returnToMainPanel()");
        relay(this, "updateDeviceImportConfigResult(long,int,int,int)", page,
              "onUpdateDeviceImportConfigResult(long,int,int,int)");
    }
}

void CToolManagerConfig::showEvent(QShowEvent* event)
{
    // Every visit starts on the first tab; the page in front then reads its block.
    if (m_tabs->count() > 0)
        m_tabs->setCurrentIndex(0);
    QWidget::showEvent(event);
}

void CToolManagerConfig::onApply()
{
    if (auto* page = qobject_cast<CConfigPageBase*>(m_tabs->currentWidget()))
        page->onSaveConfig();
}

void CToolManagerConfig::onOk()
{
    onApply();
    emit returnToMainPanel();
}

void CToolManagerConfig::onCancel() {}

void CToolManagerConfig::onTabChanged(int) {}
