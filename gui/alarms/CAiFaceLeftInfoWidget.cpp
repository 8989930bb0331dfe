/*
 * Shows a detection result as a list of icons with ages, one row per face in the order of the
 * result. Results arrive through the logic's signal, and each one rewrites the rows from the top,
 * so row i stands for face i of the latest accepted result. The frame and its size are ignored,
 * since the pictures come from portrait files.
 */
#include "alarms/CAiFaceLeftInfoWidget.h"

#include "alarms/AiFaceSupport.h"
#include "ground/IAlarmLogic.h"

#include <QFileInfo>
#include <QListWidget>
#include <QVBoxLayout>

CAiFaceLeftInfoWidget::CAiFaceLeftInfoWidget(IAlarmLogic* logic, QWidget* parent) : QWidget(parent), m_logic(logic)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_list = new QListWidget(this);
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(75, 75));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_list);
    if (m_logic)
        connect(m_logic->notifier(), &CLogicSignals::emitSetAiFaceInfo, this, &CAiFaceLeftInfoWidget::SetAllAiFaceInfo);
}

void CAiFaceLeftInfoWidget::SetAllAiFaceInfo(int nCount, Pelk_AIFaceInfo_CV_Face* aifaceInfo_CV_Face, unsigned char*,
                                             int, int)
{
    // A refused result, such as one with 0 faces, leaves the previous faces on show.
    if (!aifaceInfo_CV_Face || !AiFace::showableCount(nCount))
        return;
    // Taken before the loop because items created with the list as parent append themselves and
    // raise the count. With 5 rows kept, 3 faces rewrite rows 0 to 2 and hide 3 and 4; 7 faces
    // reuse all 5 and add 2.
    const int kept = m_list->count();
    for (int i = 0; i < nCount; ++i) {
        const Pelk_AIFaceInfo_CV_Face& face = aifaceInfo_CV_Face[i];
        QListWidgetItem* item = i < kept ? m_list->item(i) : new QListWidgetItem(m_list);
        const QString portrait = AiFace::portraitFile(face.CV_Attribute_glasses, face.CV_Attribute_male,
                                                      face.CV_Attribute_smiling, face.CV_Attribute_hat);
        // A missing portrait leaves the entry without a picture rather than with a blank one.
        item->setIcon(QFileInfo::exists(portrait) ? QIcon(portrait) : QIcon());
        item->setText(QString::number(face.CV_Attribute_age));
        item->setSizeHint(QSize(90, 90));
        // A reused row may have been hidden by a smaller result.
        item->setHidden(false);
    }
    for (int row = nCount; row < kept; ++row)
        m_list->item(row)->setHidden(true);
}
