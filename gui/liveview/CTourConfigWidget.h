// The tour configuration window: every tour project of the logged-in user as a node in a grid,
// six to a row, followed by an "Add" button. It keeps no copy of the projects: the live slice's
// projectAdded/projectRemoved and the editor's projectEdited keep the nodes current.
#pragma once

#include "PelkClient.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class CDeviceTrees;
class CTourNodeWidget;
class CTourProjectConfig;
class ILiveViewLogic;
class QAbstractItemModel;
class QGridLayout;
class QToolButton;

class CTourConfigWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNodesPerRow = 6;

    // `logic` is the live slice of the facade; `devices` and `views` (the saved views) fill the
    // editor's device panel. None is owned; they outlive the window.
    CTourConfigWidget(ILiveViewLogic* logic, const CDeviceTrees& devices, QAbstractItemModel& views,
                      QWidget* parent = nullptr);

    QToolButton* addButton() const { return m_add; }
    QGridLayout* grid() const { return m_grid; }
    CTourNodeWidget* node(int tourIndex) const { return m_nodes.value(tourIndex); }
    QList<int> tourIndexes() const { return m_nodes.keys(); }
    CTourProjectConfig* editor() const { return m_editor; }

public slots:
    void onAddProject();
    void onEditProject(int tourIndex);
    void onRemoveProject(int tourIndex);
    void onProjectAdded(Pelk_ProjectInfo project);
    void onProjectRemoved(int tourIndex);
    void onProjectEdited(Pelk_ProjectInfo project);

private:
    void placeNodes();

    ILiveViewLogic* m_logic = nullptr;
    const CDeviceTrees& m_devices;
    QAbstractItemModel& m_views;
    QMap<int, CTourNodeWidget*> m_nodes;
    QGridLayout* m_grid = nullptr;
    QToolButton* m_add = nullptr;
    CTourProjectConfig* m_editor = nullptr;
};
