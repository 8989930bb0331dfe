// The modal "Area Selection Setting" dialog of the motion page: a fresh snapshot of the
// channel under the motion grid. It holds the block's region (rows, columns and one 32-bit
// word per row, bit c for column c), loads it into the grid each time it is shown and writes
// the grid back into the words on OK.
#pragma once

#include "widgets/CFramelessDialog.h"

#include <cstdint>

class CMotionDetectArea;
class QToolButton;

class CAreaSelect : public CFramelessDialog
{
    Q_OBJECT
public:
    explicit CAreaSelect(QWidget* parent = nullptr);

    // The block's region. With words: ignored unless rows lie within 1 to 32; without: rows and
    // columns stored and the words zeroed. Both forms hold rows and columns to 0..32, the room
    // the words have.
    void setRegion(int rows, int columns, const uint32_t* words);
    // Copies the 32 words out (nothing for a null destination).
    void copyRegion(uint32_t* destination) const;
    // True when OK changed the words since they were last given by setRegion with words.
    bool regionEdited() const { return m_edited; }
    void setPicture(const QString& path);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    uint32_t word(int row) const { return row >= 0 && row < 32 ? m_region[row] : 0; }
    CMotionDetectArea* grid() const { return m_grid; }

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onSelectAll();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_rows = 0;
    int m_columns = 0;
    uint32_t m_region[32] = {};
    bool m_edited = false;
    CMotionDetectArea* m_grid = nullptr;
};
