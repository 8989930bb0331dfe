/*
 * Shows one project as a caption, a close button and a layout sketch, and turns clicks into the
 * edit and remove signals. setProject supplies both the display and the index these signals carry;
 * until it is called the index is -1 and the caption a placeholder.
 */
#include "liveview/CTourNodeWidget.h"

#include "liveview/CTourNodeWnd.h"
#include "ground/FieldText.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

CTourNodeWidget::CTourNodeWidget(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_caption = new QLabel(tr("Project 1"), this);
    m_caption->setFixedHeight(20);
    auto* filler = new QFrame(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("TabCloseButton"));
    m_close->setFixedSize(20, 20);
    m_close->setToolTip(tr("Delete"));
    m_picture = new CTourNodeWnd(this);
    m_picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_caption, 0, 0);
    layout->addWidget(filler, 0, 1);
    layout->addWidget(m_close, 0, 2);
    layout->addWidget(m_picture, 1, 0, 1, 3);
    connect(m_picture, &QToolButton::clicked, this, &CTourNodeWidget::onEdit);
    connect(m_close, &QToolButton::clicked, this, &CTourNodeWidget::onClose);
}

void CTourNodeWidget::setProject(int index, const Pelk_ProjectInfo& project)
{
    m_index = index;
    // The four texts are filled in by one arg() call, so a "%2" inside a project name is not taken
    // for a place marker. Name "Gate" with 15 seconds reads "Gate--Stay 15 S" in English.
    m_caption->setText(QStringLiteral("%1--%2 %3 %4")
                           .arg(FieldText::read(project.Name), tr("Stay"), QString::number(project.StayTime), tr("S")));
    m_caption->setToolTip(m_caption->text());
    m_picture->setWindowMode(project.WindowMode);
    // setWindowMode only stores the value, so the repaint has to be requested here.
    m_picture->update();
}

QString CTourNodeWidget::caption() const
{
    return m_caption->text();
}

void CTourNodeWidget::onClose()
{
    emit remove(m_index);
}
void CTourNodeWidget::onEdit()
{
    emit edit(m_index);
}
