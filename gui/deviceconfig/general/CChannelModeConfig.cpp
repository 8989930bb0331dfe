/*
 * Turns a 2188-byte configuration block into a table of modes and writes one number of it back. A
 * reply fills the block, from which refreshModeTable() picks the columns and builds the rows, and
 * showPlaybackInfo() sets the labels below. A click moves the tick and previews that mode's
 * playback numbers but leaves the block alone; onSaveConfig() carries the tick into the block.
 * This works because a row's number is its mode's index and the ticks stand in column 0.
 */
#include "CChannelModeConfig.h"

#include "deviceconfig/framework/CBlockFields.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace {

// Byte offsets into the block. Mode m starts at 136 + 64 * m, so the 32 records end at 136 + 2048
// = 2184, exactly where the 4-byte current mode begins, and that ends at the block size of 2188.
constexpr int kPlaybackSupport = 0;
constexpr int kModeCount = 132;
constexpr int kModesAt = 136;
constexpr int kModeBytes = 64;
// Each 64-byte record holds two groups of 32 bytes, net first and virtual second.
constexpr int kNetAt = 0;
constexpr int kVirtualAt = 32;
constexpr int kCurrentMode = 2184;
// Offset within either group. No column below uses byte 6, so the playback number never shows up
// in the table.
constexpr int kPlaybackByte = 6;

// A table column: its header and the offset of its count within a 32-byte group.
struct Column {
    const char* name;
    int byte;
};

// The order here is the order on screen, not that of the bytes. Offsets must stay below 32, or a
// net column would read the virtual group and a virtual one the next record.
const Column kVirtual[] = {{"AHDH", 3},  {"AHDNH", 12}, {"AHDM", 2},  {"AHDL", 1}, {"D1", 0},  {"HD1", 5},
                           {"CIF", 4},   {"4M", 13},    {"720N", 14}, {"3M", 9},   {"5M", 10}, {"4K", 16},
                           {"3M_N", 17}, {"4M_N", 18},  {"5M_N", 19}, {"4K_N", 20}};
const Column kNet[] = {{"1080P", 3}, {"960P", 8},  {"720P", 2},   {"960H", 1},  {"D1", 0},
                       {"3M", 9},    {"5M", 10},   {"1080N", 12}, {"4M", 13},   {"720N", 14},
                       {"4K", 16},   {"3M_N", 17}, {"4M_N", 18},  {"5M_N", 19}, {"4K_N", 20}};

} // namespace

CChannelModeConfig::CChannelModeConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CChannelModeConfig"));
    setWindowTitle(QStringLiteral("CChannelModeConfig"));
    setConfigBuffer<char>(69, nullptr, kBlockSize);
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(10);
    outer->setContentsMargins(30, 40, 30, 30);
    auto* captions = new QGridLayout;
    captions->setSpacing(10);
    captions->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_virtualCaption = new QLabel(tr("VirtualChannel"), this);
    m_virtualCaption->setObjectName(QStringLiteral("labelVirtualChannel"));
    captions->addWidget(m_virtualCaption, 0, 1);
    m_space = new QWidget(this);
    m_space->setObjectName(QStringLiteral("widgetSpace"));
    m_space->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_space->setMinimumWidth(200);
    captions->addWidget(m_space, 0, 2);
    m_netCaption = new QLabel(tr("NetChannel"), this);
    m_netCaption->setObjectName(QStringLiteral("labelNetChannel"));
    captions->addWidget(m_netCaption, 0, 3);
    captions->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
    outer->addLayout(captions, 0, 0, 1, 6);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewChannelMode"));
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    outer->addWidget(m_table, 1, 0, 1, 6);
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    m_playback = label("labelPlayback", tr("PlayBackMaxSupport"));
    // The digits are initial texts; showPlaybackInfo() replaces them or hides the labels once a
    // block has arrived.
    m_playbackNumber = label("labelPlsybackNum", QStringLiteral("4"));
    m_playbackDefault = label("labelPlaybackDefault", tr("PlaybackDefault"));
    m_playbackDefaultNumber = label("labelPlaybackDefaultNum", QStringLiteral("2"));
    outer->addWidget(m_playback, 2, 0);
    outer->addWidget(m_playbackNumber, 2, 1);
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);
    outer->addWidget(m_playbackDefault, 2, 3);
    outer->addWidget(m_playbackDefaultNumber, 2, 4);
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 5);
    m_model = new QStandardItemModel(this);
    connect(m_table, &QTableView::clicked, this, &CChannelModeConfig::onClickedDevicesTable);
}

// The cast is needed because this method is const; the block is only read. A count of 40 gives 32,
// a negative one 0.
int CChannelModeConfig::modeCount() const
{
    // The block holds 32 mode records: a larger count never reads past them.
    return std::clamp(CBlockFields(const_cast<char*>(block()), blockSize()).int32(kModeCount), 0, kModes);
}

void CChannelModeConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    // An earlier reply may have hidden one of the captions; refreshModeTable() hides it again if
    // its group is still empty.
    m_virtualCaption->show();
    m_netCaption->show();
    refreshModeTable();
    showPlaybackInfo(CBlockFields(block(), blockSize()).int32(kCurrentMode));
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

// Works in two passes: first it finds the columns that some mode uses, then it fills a row per
// mode with just those. With no modes both groups are empty and the table has neither headers nor
// rows.
void CChannelModeConfig::refreshModeTable()
{
    const CBlockFields block(this->block(), blockSize());
    const int modes = modeCount();
    const int current = block.int32(kCurrentMode);
    // For example, the virtual "4M" count of mode 2 is the byte at 136 + 64 * 2 + 32 + 13 = 309.
    const auto count = [&block](int mode, int group, int byte) {
        return block.byte(kModesAt + kModeBytes * mode + group + byte);
    };
    const auto present = [&](int group, const Column& column) {
        for (int m = 0; m < modes; ++m)
            if (count(m, group, column.byte) > 0)
                return true;
        return false;
    };
    QList<const Column*> virtualColumns;
    QList<const Column*> netColumns;
    for (const Column& c : kVirtual)
        if (present(kVirtualAt, c))
            virtualColumns.append(&c);
    for (const Column& c : kNet)
        if (present(kNetAt, c))
            netColumns.append(&c);
    const bool virtualGroup = !virtualColumns.isEmpty();
    const bool netGroup = !netColumns.isEmpty();

    m_headers.clear();
    // Each group opens with a blank header. The first one shown heads the tick column; when both
    // groups are there, the second heads an empty column that separates them.
    if (virtualGroup) {
        m_headers.append(QStringLiteral(" "));
        for (const Column* c : virtualColumns)
            m_headers.append(QString::fromLatin1(c->name));
    }
    if (netGroup) {
        m_headers.append(QStringLiteral(" "));
        for (const Column* c : netColumns)
            m_headers.append(QString::fromLatin1(c->name));
    }
    // clear() also drops the headers, so they are set again before the widths: the labels create
    // the columns that setColumnWidth() needs.
    m_model->clear();
    m_model->setHorizontalHeaderLabels(m_headers);
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int n = static_cast<int>(m_headers.size());
    // Columns share the width evenly but get at least 50 pixels: 800 over 10 columns gives 80
    // each, over 20 it gives 50 instead of 40. The test on n avoids a division by zero.
    const int w = n > 0 ? m_table->width() / n : 0;
    for (int i = 0; i < n; ++i)
        m_table->setColumnWidth(i, n > 0 && w > 50 ? w : 50);
    if (virtualGroup && !netGroup) {
        m_space->hide();
        m_netCaption->hide();
    } else if (!virtualGroup && netGroup) {
        m_virtualCaption->hide();
        m_space->hide();
    }
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->horizontalHeader()->setSortIndicatorShown(true);

    const auto countItem = [](int value) {
        auto* item = new QStandardItem;
        item->setData(value > 0 ? QVariant(value) : QVariant(QStringLiteral(".")), Qt::EditRole);
        item->setTextAlignment(Qt::AlignCenter);
        item->setEditable(false);
        return item;
    };
    // If the current mode lies beyond the listed ones, say 9 of 8 modes, no row is ticked.
    const auto tickItem = [current](int mode) {
        auto* item = new QStandardItem(QString());
        item->setCheckable(true);
        item->setCheckState(mode == current ? Qt::Checked : Qt::Unchecked);
        return item;
    };
    for (int j = 0; j < modes; ++j) {
        QList<QStandardItem*> row;
        if (virtualGroup) {
            row.append(tickItem(j));
            for (const Column* c : virtualColumns)
                row.append(countItem(count(j, kVirtualAt, c->byte)));
        }
        if (netGroup) {
            // The tick belongs to column 0, so the net group carries it only when it stands alone.
            row.append(virtualGroup ? new QStandardItem(QString()) : tickItem(j));
            for (const Column* c : netColumns)
                row.append(countItem(count(j, kNetAt, c->byte)));
        }
        m_model->insertRow(j, row);
    }
}

// Takes a mode index, from the block or from a clicked row. For mode 2 the net number is byte 136
// + 128 + 6 = 270 and the virtual one byte 302.
void CChannelModeConfig::showPlaybackInfo(int mode)
{
    const CBlockFields block(this->block(), blockSize());
    // A mode outside the records shows no playback numbers and reads nothing.
    const bool inRange = mode >= 0 && mode < kModes;
    const int net = inRange ? block.byte(kModesAt + kModeBytes * mode + kNetAt + kPlaybackByte) : 0;
    if (block.byte(kPlaybackSupport) == 0 || net == 0) {
        for (QLabel* label : {m_playback, m_playbackNumber, m_playbackDefault, m_playbackDefaultNumber})
            label->hide();
        return;
    }
    m_playback->show();
    m_playbackNumber->show();
    m_playbackNumber->setText(QString::number(net));
    // Reached only with a nonzero net number, which implies that mode is in range, so this read
    // needs no check of its own.
    const int virt = block.byte(kModesAt + kModeBytes * mode + kVirtualAt + kPlaybackByte);
    // The default is shown only when it differs: 4 and 2 show both numbers, 4 and 4 just the
    // maximum.
    m_playbackDefault->setVisible(virt != net);
    m_playbackDefaultNumber->setVisible(virt != net);
    m_playbackDefaultNumber->setText(QString::number(virt));
}

void CChannelModeConfig::onClickedDevicesTable(const QModelIndex& index)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
        return;
    // Clearing all rows before ticking the clicked one keeps a single tick, whichever column was
    // clicked.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (QStandardItem* item = m_model->item(r, 0))
            item->setCheckState(Qt::Unchecked);
    if (QStandardItem* item = m_model->item(index.row(), 0))
        item->setCheckState(Qt::Checked);
    m_table->setCurrentIndex(index);
    showPlaybackInfo(index.row());
}

void CChannelModeConfig::onSaveConfig()
{
    // Without a loaded block there is no current mode to change, so the base class handles the
    // call alone.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // With no row ticked the loop writes nothing, and the current mode keeps the value it was
    // received with.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStandardItem* item = m_model->item(r, 0);
        if (item && item->isCheckable() && item->checkState() == Qt::Checked) {
            CBlockFields(block(), blockSize()).setInt32(kCurrentMode, r);
            break;
        }
    }
    CConfigPageBase::onSaveConfig();
}
