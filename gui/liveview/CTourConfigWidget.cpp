/*
 * Shows the tour projects as a grid of nodes and turns clicks on them into calls on the live
 * logic. Requests run from a node's signal to m_logic or to the one shared editor, and results
 * come back as signals: projectAdded and projectRemoved create and drop nodes, projectEdited
 * refreshes one. The slots share m_nodes, keyed by tour index, and placeNodes lays the grid out
 * from it whenever a node comes or goes. The notifier has to be connected before the projects are
 * loaded, or their projectAdded signals would find no receiver.
 */
#include "liveview/CTourConfigWidget.h"

#include "liveview/CTourNodeWidget.h"
#include "liveview/CTourProjectConfig.h"
#include "ground/CLogicTexts.h"
#include "ground/CLogicSignals.h"
#include "ground/CSkin.h"
#include "ground/ILiveViewLogic.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Far right and far down of any node, so the fillers keep the nodes at the top left.
constexpr int kFillerColumn = 500;
constexpr int kFillerRow = 500;
} // namespace

CTourConfigWidget::CTourConfigWidget(ILiveViewLogic* logic, const CDeviceTrees& devices, QAbstractItemModel& views,
                                     QWidget* parent)
    : QWidget(parent), m_logic(logic), m_devices(devices), m_views(views)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(38, 18, 38, 18);
    auto* box = new QGroupBox(tr("Config Tour List"), this);
    box->setObjectName(QStringLiteral("ButtonPanelGroup"));
    outer->addWidget(box);
    m_grid = new QGridLayout(box);
    m_grid->setContentsMargins(10, 35, 10, 20);

    m_add = new QToolButton(box);
    m_add->setObjectName(QStringLiteral("AddTourNodeButton"));
    m_add->setFixedSize(150, 115);
    m_add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_add->setToolTip(tr("Add"));
    m_add->setText(tr("Add"));
    m_add->setIcon(QIcon(getSkinPath() + QStringLiteral("/buttons/plus.png")));
    m_add->setIconSize(QSize(32, 32));
    m_add->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_grid->addWidget(m_add, 1, kFillerColumn - 1, Qt::AlignCenter);
    auto* wide = new QWidget(box);
    wide->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_grid->addWidget(wide, 1, kFillerColumn);
    auto* tall = new QWidget(box);
    tall->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_grid->addWidget(tall, kFillerRow, 0);

    CLogicSignals* notifier = logic->notifier();
    connect(notifier, &CLogicSignals::projectAdded, this, &CTourConfigWidget::onProjectAdded);
    connect(notifier, &CLogicSignals::projectRemoved, this, &CTourConfigWidget::onProjectRemoved);
    connect(m_add, &QToolButton::clicked, this, &CTourConfigWidget::onAddProject);
    // With no nodes yet, this moves the Add button from its first cell beside the filler to row 1,
    // column 0.
    placeNodes();
    m_logic->loadTourProjects();
}

void CTourConfigWidget::onAddProject()
{
    // An index below 0 makes the editor start a new project.
    onEditProject(-1);
}

void CTourConfigWidget::onEditProject(int tourIndex)
{
    // The editor is created on first use and then kept, so loadProject has to refill it before
    // every showing.
    if (!m_editor) {
        m_editor = new CTourProjectConfig(m_logic, m_devices, m_views, this);
        connect(m_editor, &CTourProjectConfig::projectEdited, this, &CTourConfigWidget::onProjectEdited);
    }
    m_editor->loadProject(tourIndex);
    m_editor->showNormal();
}

void CTourConfigWidget::onRemoveProject(int tourIndex)
{
    if (m_logic->isTouring()) {
        FancyMessageBox::showMessage(tr("please stop tour first"));
        return;
    }
    // A deleted project cannot be brought back: ask first; Escape or closing the box is No.
    const CTourNodeWidget* node = m_nodes.value(tourIndex);
    const QString name = node ? node->caption() : QString::number(tourIndex);
    if (CMessageBox::question(window(), tr("Prompt"), tr("Are you sure to delete the tour project: %1 ?").arg(name),
                              tr("Yes"), tr("No"))
        != 0)
        return;
    // The node is not touched here: it goes when projectRemoved reaches onProjectRemoved, so a
    // refused removal leaves the grid as it was.
    const int result = m_logic->removeTourProject(tourIndex);
    if (result < 1)
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
}

void CTourConfigWidget::onProjectAdded(Pelk_ProjectInfo project)
{
    // operator[] inserts a null entry for a new index. The slot must be filled before placeNodes
    // runs, because that method uses each entry without a null check.
    CTourNodeWidget*& slot = m_nodes[project.TourIndex];
    // The same project read again (a second load) replaces its node rather than doubling it.
    if (slot) {
        m_grid->removeWidget(slot);
        slot->deleteLater();
    }
    auto* node = new CTourNodeWidget(this);
    node->setFixedSize(150, 135);
    node->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    node->setProject(project.TourIndex, project);
    slot = node;
    connect(node, &CTourNodeWidget::edit, this, &CTourConfigWidget::onEditProject);
    connect(node, &CTourNodeWidget::remove, this, &CTourConfigWidget::onRemoveProject);
    placeNodes();
}

void CTourConfigWidget::onProjectRemoved(int tourIndex)
{
    // take() also removes the map entry, so placeNodes cannot put the dying node back; an unknown
    // index yields null. close() hides the node at once, while deleteLater waits for the event
    // loop.
    if (CTourNodeWidget* node = m_nodes.take(tourIndex)) {
        m_grid->removeWidget(node);
        node->close();
        node->deleteLater();
    }
    placeNodes();
}

void CTourConfigWidget::onProjectEdited(Pelk_ProjectInfo project)
{
    if (CTourNodeWidget* node = m_nodes.value(project.TourIndex))
        node->setProject(project.TourIndex, project);
}

void CTourConfigWidget::placeNodes()
{
    // QMap iterates by ascending key, so nodes stand in order of tour index. Each node spans two
    // grid rows: position 7 gets row (7 / 6) * 2 = 2 and column 1. After eight nodes the Add
    // button goes to row 3, column 2, the lower row of its pair.
    int position = 0;
    for (CTourNodeWidget* node : std::as_const(m_nodes)) {
        m_grid->removeWidget(node);
        m_grid->addWidget(node, (position / kNodesPerRow) * 2, position % kNodesPerRow, 2, 1);
        node->show();
        ++position;
    }
    m_grid->removeWidget(m_add);
    m_grid->addWidget(m_add, (position / kNodesPerRow) * 2 + 1, position % kNodesPerRow, Qt::AlignCenter);
}
