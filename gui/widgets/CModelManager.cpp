#include "widgets/CModelManager.h"

#include "widgets/CAlarmListModel.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CLanSearchModel.h"
#include "widgets/ItemRoles.h"

#include "ground/CLogicSignals.h"
#include "ground/IDeviceListLogic.h"

#include <QStandardItemModel>

namespace {

CModelManager* s_instance = nullptr;

} // namespace

CModelManager* CModelManager::instance()
{
    // The slice is the facade, which starts the client library, unless a test set another;
    // every model is filled from its signals.
    if (!s_instance)
        s_instance = new CModelManager(IDeviceListLogic::current());
    return s_instance;
}

void CModelManager::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CModelManager::CModelManager(IDeviceListLogic* logic)
    : m_trees(new CDeviceTrees(logic, m_held, this))
    , m_lan(new CLanSearchModel(logic, m_held, m_trees->addedDevices(), this))
    , m_alarms(new CAlarmListModel(logic, this))
    , m_views(new QStandardItemModel(this))
    , m_maps(new QStandardItemModel(this))
    , m_tours(new QStandardItemModel(this))
{
    m_tours->setHorizontalHeaderLabels({tr("Plan Name"), tr("Plan Description"), tr("Operation")});
    const CListLogicRef slice(logic);
    if (CLogicSignals* source = slice.notifier())
        connect(source, &CLogicSignals::viewProjectAdded, this, &CModelManager::onViewProjectAdded);
}

CModelManager::~CModelManager() = default;

QStandardItemModel* CModelManager::model(int number) const
{
    if (ModelNo::isTree(number))
        return m_trees->tree(number);
    switch (number) {
    case ModelNo::LanSearchList:
        return m_lan->model();
    case ModelNo::ViewList:
        return m_views;
    case ModelNo::AlarmList:
        return m_alarms->model();
    case ModelNo::MapTree:
        return m_maps;
    case ModelNo::TourPlanList:
        return m_tours;
    }
    return nullptr;
}

CDeviceListModel* CModelManager::deviceList(int number) const
{
    return m_trees->deviceList(number);
}

void CModelManager::onViewProjectAdded(int projectId, const QString& name)
{
    auto* item = new QStandardItem(m_icons.icon("View.png"), name);
    item->setToolTip(name);
    item->setData(projectId, ItemRole::ViewProjectId);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->setEditable(false);
    m_views->appendRow(item);
}
