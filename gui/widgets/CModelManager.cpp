#include "widgets/CModelManager.h"

#include "shell/CGlobalLogic.h"

#include <QStandardItemModel>

namespace {
CModelManager* s_instance = nullptr;
}

CModelManager* CModelManager::instance()
{
    if (!s_instance)
        s_instance = new CModelManager;
    return s_instance;
}

void CModelManager::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CModelManager::CModelManager()
{
    // The facade starts the client library; every model is filled from its signals.
    CGlobalLogic::instance();
    for (auto& model : m_models)
        model = new QStandardItemModel(this);
}

CModelManager::~CModelManager() = default;

QStandardItemModel* CModelManager::model(int number) const
{
    if (number < 0 || number >= kModelCount)
        return nullptr;
    return m_models[number];
}

QAbstractItemModel* CModelManager::lanSearchList()
{
    return model(5);
}
