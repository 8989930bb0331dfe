#include "shell/CHomeWidget.h"

#include "widgets/CButtonPanel.h"
#include "shell/CFuncWidgetManager.h"

#include <QFontMetrics>
#include <QIcon>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTileSide = 100;
// The tile draws its caption six pixels narrower than itself; a little more keeps it off the edge.
constexpr int kCaptionRoom = 12;

} // namespace

CHomeWidget::CHomeWidget(QWidget* parent) : CDropWidget(parent)
{
    setObjectName(QStringLiteral("HomeWidget"));
    auto* layout = new QVBoxLayout(this);
    const QString titles[kPanelCount] = {tr("General Functions"), tr("Config Manager"), tr("Extensions")};
    for (int i = 0; i < kPanelCount; ++i) {
        m_panels[i] = new CButtonPanel(this);
        m_panels[i]->setTitle(titles[i]);
        m_panels[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(m_panels[i]);
        connect(m_panels[i], &CButtonPanel::btnClicked, this, &CHomeWidget::onFuctionSelected);
    }
}

CButtonPanel* CHomeWidget::panel(int index) const
{
    return index >= 0 && index < kPanelCount ? m_panels[index] : nullptr;
}

int CHomeWidget::addFunction(int panel, const QString& text, const QString& tip, const QIcon& icon, int id,
                             const QString& imageName)
{
    CButtonPanel* target = this->panel(panel);
    if (!target)
        return -1;
    // A tile is as wide as its caption needs (drawn bold under the icon), so a longer
    // translation is shown whole instead of cut in the middle.
    QFont bold = target->font();
    bold.setBold(true);
    const int width = std::max(kTileSide, QFontMetrics(bold).horizontalAdvance(text) + kCaptionRoom);
    return target->addButton(text, tip, icon, id, QSize(width, kTileSide), imageName);
}

void CHomeWidget::onFuctionSelected(int id)
{
    if (id != CFuncWidgetManager::FuncMonitor) {
        emit selectedFuction(id);
        return;
    }
    const int page = CFuncWidgetManager::instance()->allocPreviewPage(CFuncWidgetManager::FuncMonitor);
    emit selectedFuction(page >= 0 ? CFuncWidgetManager::FuncLiveView1 + page : CFuncWidgetManager::FuncLiveView4);
}
