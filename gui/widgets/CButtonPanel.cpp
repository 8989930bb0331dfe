#include "widgets/CButtonPanel.h"

#include "widgets/CFunToolButton.h"
#include "ground/CSkin.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CButtonPanel::CButtonPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ButtonPannel"));
    setAcceptDrops(false);
    auto* outer = new QHBoxLayout(this);
    outer->addSpacing(20);
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("ButtonPanelGroup"));
    outer->addWidget(m_group);
    outer->addSpacing(20);

    auto* inner = new QVBoxLayout(m_group);
    m_row = new QHBoxLayout;
    m_row->setSpacing(20);
    m_row->setContentsMargins(0, 30, 0, 0);
    m_spacer = new QFrame(m_group);
    m_spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_row->addWidget(m_spacer);
    inner->addLayout(m_row);
    m_tip = new QLabel(m_group);
    m_tip->setObjectName(QStringLiteral("ButtonPannelTip"));
    m_tip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_tip->setFixedHeight(30);
    inner->addWidget(m_tip);

    m_buttonGroup = new QButtonGroup(this);
    connect(m_buttonGroup, &QButtonGroup::idClicked, this, &CButtonPanel::btnClicked);
}

int CButtonPanel::addButton(const QString& text, const QString& tip, const QIcon& icon, int id, QSize size,
                            const QString& imageName)
{
    auto* button = new CFunToolButton(m_group);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(icon);
    if (!imageName.isEmpty()) {
        const QString base = getSkinPath() + QStringLiteral("/buttons/") + imageName;
        button->setImages(base + QStringLiteral(".png"), base + QStringLiteral("_hover.png"),
                          base + QStringLiteral("_pressed.png"), true);
    }
    button->setIconSize(size - QSize(40, 40));
    // Wider where the caption needs it ("Channel Manager", most German captions): a caption is
    // never cut.
    button->ensurePolished();
    button->setFixedSize(size.expandedTo(QSize(button->sizeHint().width(), 0)));
    button->setObjectName(QStringLiteral("PannelButton"));
    button->installEventFilter(this);
    button->setWhatsThis(tip);
    button->setContentsMargins(0, 20, 0, 0);
    m_row->setContentsMargins(0, 30, 0, 0);
    // The spacer stays last, so the buttons stay packed to the left.
    m_row->removeWidget(m_spacer);
    m_row->addWidget(button);
    m_row->addWidget(m_spacer);
    button->setId(id);
    connect(button, &CFunToolButton::btnClicked, this, &CButtonPanel::btnClicked);
    m_buttonGroup->addButton(button, id);
    m_buttons.insert(id, button);
    m_order.append(id);
    return id;
}

void CButtonPanel::setTitle(const QString& text)
{
    m_group->setTitle(text);
}

void CButtonPanel::setButtonHidden(int id, bool hidden)
{
    if (CFunToolButton* button = m_buttons.value(id))
        button->setHidden(hidden);
}

QList<int> CButtonPanel::buttonIds() const
{
    return m_order;
}

bool CButtonPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* button = qobject_cast<CFunToolButton*>(watched)) {
        // A press hands the function on: a new page covers the home page, or a refusal's toast
        // is all the operator should see. The name would stay in the tip line until the mouse
        // leaves, read as stray text under the other buttons.
        if (event->type() == QEvent::Enter)
            m_tip->setText(button->whatsThis());
        else if (event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress)
            m_tip->clear();
    }
    return QWidget::eventFilter(watched, event);
}
