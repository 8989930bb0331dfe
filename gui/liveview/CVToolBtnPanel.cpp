/*
 * Builds the button row and turns clicks into two signals. Each button sits in one of two button
 * groups under an id, and a click on a group goes out as changeWindowMode with a tile count or
 * triggerFunction with a function id. The panel keeps no state of the grid or the tour itself: the
 * owner reports the tour's state back through updateTourStatus, which only swaps the Tour button's
 * icon.
 */
#include "liveview/CVToolBtnPanel.h"

#include "ground/CSkin.h"
#include "widgets/ButtonRowFrame.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

namespace {

// An empty frame of 30 by 10 pixels that serves as a gap in a row; its parent owns it.
QFrame* spacerFrame(QWidget* parent, QSizePolicy::Policy horizontal = QSizePolicy::Preferred)
{
    auto* frame = new QFrame(parent);
    frame->setFixedSize(30, 10);
    frame->setSizePolicy(horizontal, QSizePolicy::Preferred);
    return frame;
}

} // namespace

CVToolBtnPanel::CVToolBtnPanel(const QList<int>& splits, int count, QWidget* parent, bool noFunctions) : QWidget(parent)
{
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(0, 5, 0, 5);

    QFrame* splitGroup = makeButtonRowFrame(this);
    splitGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* splitRow = new QHBoxLayout(splitGroup);
    splitRow->setContentsMargins(0, 4, 0, 4);
    splitRow->addWidget(spacerFrame(splitGroup));
    m_splits = new QButtonGroup(this);
    // qMin keeps a count larger than the list from reading past its end; a count of zero or less
    // makes no split button.
    for (int i = 0; i < qMin(count, static_cast<int>(splits.size())); ++i) {
        const int tiles = splits[i];
        // The tile count serves as picture name, tooltip and group id at once. With splits {1, 4,
        // 9} and count 2 the row gets split1.png and split4.png under the ids 1 and 4, and 9 is
        // left out.
        QToolButton* button = makeButton(splitGroup, QStringLiteral("split%1").arg(tiles),
                                         QStringLiteral("%1 %2").arg(tiles).arg(tr("Split")), 26);
        button->setFixedSize(30, 26);
        button->setIconSize(button->size());
        splitRow->addWidget(button);
        m_splits->addButton(button, tiles);
    }
    // The group's id is already the tile count, so the click is passed on signal to signal without
    // a lookup.
    connect(m_splits, &QButtonGroup::idClicked, this, &CVToolBtnPanel::changeWindowMode);
    main->addWidget(splitGroup);

    // Without functions m_functions and m_tour stay null; functionButton and onUpdateTourStatus
    // test for that.
    if (!noFunctions) {
        main->addWidget(spacerFrame(this));
        QFrame* functionGroup = makeButtonRowFrame(this);
        functionGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto* functionRow = new QHBoxLayout(functionGroup);
        functionRow->setContentsMargins(20, 4, 20, 4);
        m_functions = new QButtonGroup(this);
        // This button stands in the split row but belongs to the function group, so its click
        // arrives as triggerFunction(FuncMaximize) and not as a change of split.
        QToolButton* maximize = makeButton(splitGroup, QStringLiteral("MaximazeWindow"), tr("Maximize Window"), 30);
        splitRow->addWidget(maximize);
        m_functions->addButton(maximize, FuncMaximize);
        QToolButton* save = makeButton(functionGroup, QStringLiteral("SaveView"), tr("Save View"), 30);
        functionRow->addWidget(save);
        m_functions->addButton(save, FuncSaveView);
        m_tour = makeButton(functionGroup, QStringLiteral("StartTour"), tr("Tour"), 30);
        m_tour->setProperty("iconName", QStringLiteral("StartTour"));
        functionRow->addWidget(m_tour);
        m_functions->addButton(m_tour, FuncTour);
        main->addWidget(functionGroup);
        connect(m_functions, &QButtonGroup::idClicked, this, &CVToolBtnPanel::triggerFunction);
    }
    // Added only now, so that the closing gap comes after the Maximize button where there is one.
    splitRow->addWidget(spacerFrame(splitGroup));
    // The expanding filler takes the spare width and so keeps the groups together at the left.
    auto* filler = new QFrame(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    main->addWidget(filler);

    connect(this, &CVToolBtnPanel::updateTourStatus, this, &CVToolBtnPanel::onUpdateTourStatus);
}

// The width is always 30 and `side` sets the height alone. The picture is looked up under the
// skin's path when the button is made, and the icon is given the button's whole size.
QToolButton* CVToolBtnPanel::makeButton(QWidget* parent, const QString& image, const QString& tip, int side)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("VToolBtn"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(30, side);
    button->setIcon(QIcon(QStringLiteral("%1/buttons/%2.png").arg(getSkinPath(), image)));
    button->setIconSize(button->size());
    button->setToolTip(tip);
    return button;
}

// Null for a tile count that has no button, since the cast passes on the group's null.
QToolButton* CVToolBtnPanel::splitButton(int tiles) const
{
    return qobject_cast<QToolButton*>(m_splits->button(tiles));
}

QToolButton* CVToolBtnPanel::functionButton(int id) const
{
    return m_functions ? qobject_cast<QToolButton*>(m_functions->button(id)) : nullptr;
}

void CVToolBtnPanel::onUpdateTourStatus(bool running)
{
    if (!m_tour)
        return;
    // The picture shows what the next click does: StopTour while the tour runs, StartTour while it
    // rests.
    const QString name = running ? QStringLiteral("StopTour") : QStringLiteral("StartTour");
    m_tour->setIcon(QIcon(QStringLiteral("%1/buttons/%2.png").arg(getSkinPath(), name)));
    // The icon's file tells the state to whoever cannot see the picture (tests, screen readers).
    m_tour->setProperty("iconName", name);
}

void CVToolBtnPanel::onUpdateRecordStatus(bool bRecording)
{
    if (!m_recordAll)
        return;
    const QString name = bRecording ? QStringLiteral("StopRecordAll") : QStringLiteral("StartRecordAll");
    m_recordAll->setIcon(QIcon(QStringLiteral("%1/buttons/%2.png").arg(getSkinPath(), name)));
}
