/*
 * Lets the operator mark cells of a grid, kept as one 32-bit word per row with bit c for column c.
 * setRegion has to come before the dialog is shown, as showEvent copies the words into the grid;
 * OK turns the grid back into words, and Cancel leaves them as they were.
 */
#include "CAreaSelect.h"

#include "CMotionDetectArea.h"

#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cstring>

CAreaSelect::CAreaSelect(QWidget* parent) : CFramelessDialog(parent)
{
    setObjectName(QStringLiteral("CAreaSelect"));
    setWindowTitle(tr("Area Selection Setting"));
    resize(710, 520);
    auto* placeholder = new QLabel(this);
    placeholder->setObjectName(QStringLiteral("labelSelectArea"));
    placeholder->setGeometry(-10, 50, 711, 401);
    auto* selectAll = new QToolButton(this);
    selectAll->setObjectName(QStringLiteral("toolButtonSelectAll"));
    selectAll->setText(tr("Select All"));
    // As wide as its text needs ("Alle auswählen"); the OK button leaves room up to 237.
    selectAll->setFixedWidth(qMax(70, selectAll->sizeHint().width()));
    selectAll->setGeometry(30, 460, selectAll->width(), 25);
    auto* ok = new QToolButton(this);
    ok->setObjectName(QStringLiteral("toolButtonOK"));
    ok->setText(tr("OK"));
    ok->setGeometry(237, 470, 101, 31);
    auto* cancel = new QToolButton(this);
    cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    cancel->setText(tr("Cancel"));
    cancel->setGeometry(377, 470, 101, 31);
    auto* colour = new QLabel(this);
    colour->setObjectName(QStringLiteral("labelSelectColor"));
    colour->setGeometry(570, 460, 41, 20);
    colour->setStyleSheet(QStringLiteral("QLabel{background-color:rgb(143,197,254);}"));
    auto* legend = new QLabel(tr("Select"), this);
    legend->setObjectName(QStringLiteral("labelSelect"));
    legend->setGeometry(620, 460, 71, 21);
    centreOnScreen();
    // The label serves as a measure: the grid takes its size and position before it is hidden.
    m_grid = new CMotionDetectArea(this, placeholder->width(), placeholder->height());
    m_grid->move(placeholder->pos());
    placeholder->hide();
    connect(ok, &QToolButton::clicked, this, &CAreaSelect::onbtnOK);
    connect(cancel, &QToolButton::clicked, this, &CAreaSelect::onbtnCancel);
    connect(selectAll, &QToolButton::clicked, this, &CAreaSelect::onSelectAll);
}

void CAreaSelect::setRegion(int rows, int columns, const uint32_t* words)
{
    // Keeps the low 16 bits, so 65537 rows become 1. With words given, a row count outside 1 to 32
    // then returns before any member changes; null words clear the region.
    rows = static_cast<int16_t>(rows);
    columns = static_cast<int16_t>(columns);
    if (words) {
        if (rows < 1 || rows > 32)
            return;
        std::memset(m_region, 0, sizeof m_region);
        std::memcpy(m_region, words, sizeof(uint32_t) * static_cast<size_t>(rows));
    } else {
        std::memset(m_region, 0, sizeof m_region);
    }
    m_rows = std::clamp(rows, 0, 32);
    m_columns = std::clamp(columns, 0, 32);
    m_edited = false;
}

// Copies the whole array, not just the rows in use, so destination needs room for all of it.
void CAreaSelect::copyRegion(uint32_t* destination) const
{
    if (destination)
        std::memcpy(destination, m_region, sizeof m_region);
}

void CAreaSelect::setPicture(const QString& path)
{
    m_grid->setPicture(path);
}

void CAreaSelect::showEvent(QShowEvent* event)
{
    m_grid->setGridSize(m_rows, m_columns);
    for (int r = 0; r < m_rows; ++r) {
        // Goes up to kMaxCells rather than m_columns, so that cells left from an earlier showing
        // are cleared. The c < 32 test comes before the shift, which is undefined from 32 on.
        for (int c = 0; c < CMotionDetectArea::kMaxCells; ++c)
            m_grid->setCell(r, c, c < 32 && c < m_columns && (m_region[r] >> c & 1u));
    }
    m_grid->update();
    CFramelessDialog::showEvent(event);
}

void CAreaSelect::onbtnOK()
{
    // Marked columns 0, 1 and 4 give 1 + 2 + 16 = 19.
    for (int r = 0; r < m_rows; ++r) {
        uint32_t word = 0;
        for (int c = 0; c < m_columns && c < 32; ++c)
            if (m_grid->cell(r, c))
                word |= 1u << c;
        m_region[r] = word;
    }
    // Set by OK even when no cell differs.
    m_edited = true;
    accept();
}

void CAreaSelect::onbtnCancel()
{
    reject();
}

// Changes the grid alone; the words follow on OK.
void CAreaSelect::onSelectAll()
{
    for (int r = 0; r < m_grid->rows(); ++r)
        for (int c = 0; c < m_grid->columns(); ++c)
            m_grid->setCell(r, c, true);
    m_grid->update();
}
