// The dialog that splits one disk into a record and a picture (snapshot) partition. The caller
// sets the three sizes in MB, runs it, and after an accepted end reads the two it chose; editing
// one field sets the other to the rest of the total, and OK refuses a partition below 1 GB.
#pragma once

#include "CUserDialogFrame.h"

class QLineEdit;
class QToolButton;

class CDiskPartitionWidget : public CUserDialogFrame
{
    Q_OBJECT
public:
    explicit CDiskPartitionWidget(QWidget* parent = nullptr);

    int m_recPartitionSize = 0;
    int m_picPartitionSize = 0;
    int m_totalSize = 0;

    QLineEdit* recordField() const { return m_record; }
    QLineEdit* pictureField() const { return m_picture; }
    QToolButton* okButton() const { return m_ok; }
    QToolButton* cancelButton() const { return m_cancel; }

public slots:
    void onPicPartitionChanged(const QString& text);
    void onRecPartitionChanged(const QString& text);
    void onBtnOK();
    void onBtnCancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One field typed into: its size clamped to 0..total, the other field the rest.
    void split(QLineEdit* typed, QLineEdit* other, int& typedSize, int& otherSize, bool& otherMayRun);

    QLineEdit* m_record = nullptr;
    QLineEdit* m_picture = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
    bool m_recordMayRun = true;
    bool m_pictureMayRun = true;
};
