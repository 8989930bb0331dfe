/*
 * Fills a four-column, read-only table from one block of 64 fixed-size text records. The
 * constructor sets up the buffer for id 68 and an empty table. Each accepted reply makes
 * onUpdateConfig throw the old rows away and build new ones from the page's own block, not from
 * the pointer it was handed, before the base class gets its turn. Nothing the table shows is ever
 * written into the block, and a save goes straight to the base class.
 */
#include "CDigitalChannelStatusConfig.h"

#include "deviceconfig/framework/CBlockFields.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// One record is a 64-byte name followed by three 50-byte texts: 64 + 3 * 50 = 214. The offsets 64,
// 114 and 164 in onUpdateConfig follow from this layout.
constexpr int kStatusRecordBytes = 214;
// 64 records of 214 bytes make 13696, which is kBlockSize in the header; the three numbers have to
// change together.
constexpr int kRecords = 64;

// The connection states a device reports, in the order they are matched.
const char* const kStates[] = {
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "Offline"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "ExceedMaxLink"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "None"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "NoConfig"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "NoLogin"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "NoConnect"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "Connected"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "UnKnown"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "ForbitLocalIP"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "LoginFailed"),
};

} // namespace

CDigitalChannelStatusConfig::CDigitalChannelStatusConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CDigitalChannelStatusConfig"));
    setWindowTitle(QStringLiteral("CDigitalChannelStatusConfig"));
    setConfigBuffer<char>(68, nullptr, kBlockSize);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(30, 40, 30, 30);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewDigitalChannelStatus"));
    m_table->setFixedSize(550, 350);
    grid->addWidget(m_table, 0, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels(
        {tr("Channel"), tr("Max Resolution"), tr("Current Resolution"), tr("Connect Status")});
    m_table->setModel(m_model);
    const int widths[] = {100, 150, 150, 150};
    for (int i = 0; i < 4; ++i)
        m_table->setColumnWidth(i, widths[i]);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->horizontalHeader()->setSortIndicatorShown(false);
    m_table->verticalHeader()->hide();
    // The four columns fill the fixed width; the frame's two pixels are no reason to scroll.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void CDigitalChannelStatusConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    // Removing the rows keeps the header labels and column widths; clearing the model would drop
    // them as well.
    m_model->removeRows(0, m_model->rowCount());
    const CBlockFields block(this->block(), blockSize());
    const QString unknown = tr("UnKnown");
    for (int i = 0; i < kRecords; ++i) {
        const int at = kStatusRecordBytes * i;
        // Every text is read within its own field, terminated or not.
        const QString name = block.text(at, 64);
        // The first record without a name ends the list, so a named record behind a gap is not
        // shown.
        if (name.isEmpty())
            break;
        const QString maxResolution = block.text(at + 64, 50);
        const QString current = block.text(at + 114, 50);
        QString state = block.text(at + 164, 50);
        // The match is exact, including case. A state outside the list keeps the device's own
        // wording.
        for (const char* keyword : kStates)
            if (state == QLatin1String(keyword)) {
                state = tr(keyword);
                break;
            }
        // The maximum is replaced when its whole text is "Unknown" or "0x0". In the current
        // resolution "0x0" is replaced inside a longer text too, on a copy, because replace
        // changes the string it is called on.
        const QString cells[] = {
            name,
            maxResolution == QLatin1String("Unknown") || maxResolution == QLatin1String("0x0") ? unknown
                                                                                               : maxResolution,
            current == QLatin1String("Unknown") ? unknown : QString(current).replace(QLatin1String("0x0"), unknown),
            state,
        };
        QList<QStandardItem*> row;
        for (const QString& text : cells) {
            auto* item = new QStandardItem;
            item->setData(text, Qt::EditRole);
            item->setTextAlignment(Qt::AlignCenter);
            item->setEditable(false);
            row.append(item);
        }
        // The model takes ownership of the items, so they are not deleted here.
        m_model->appendRow(row);
    }
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CDigitalChannelStatusConfig::onSaveConfig()
{
    CConfigPageBase::onSaveConfig();
}
