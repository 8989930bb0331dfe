// The picture dialog: shows a snapshot just written to disk with its device, channel, time,
// format, size and folder. Save accepts it (the picture stays where the capture wrote it),
// Cancel or closing rejects it; the function-window manager deletes a rejected picture.
#pragma once

#include "ground/IPictureDialog.h"
#include "widgets/CFramelessDialog.h"

#include <QImage>

class ILiveViewLogic;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

class CCaptureDialog : public CFramelessDialog, public IPictureDialog
{
    Q_OBJECT
public:
    // `logic` is the live slice of the facade, which names the picture's device (not owned; it
    // outlives the dialog); without it the device is left blank.
    explicit CCaptureDialog(ILiveViewLogic* logic, QWidget* parent = nullptr);

    // 0 when the picture loaded and the form is filled; -1 when the picture cannot be read.
    int setCaptureInfo(long deviceId, int channel, int reason, const QString& path) override;
    int exec() override { return QDialog::exec(); }

    bool isLoaded() const { return m_loaded; }
    QGroupBox* pictureBox() const { return m_pictureBox; }
    QLabel* pictureLabel() const { return m_picture; }
    QLabel* deviceLabel() const { return m_device; }
    QLabel* channelLabel() const { return m_channel; }
    QLabel* timeLabel() const { return m_time; }
    QLabel* formatLabel() const { return m_format; }
    QLabel* sizeLabel() const { return m_size; }
    QLineEdit* savePathEdit() const { return m_savePath; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

public slots:
    void onSavePicure();
    void onBrowseSavePath();
    void onCancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ILiveViewLogic* m_logic = nullptr;
    QGroupBox* m_pictureBox = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_device = nullptr;
    QLabel* m_channel = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_format = nullptr;
    QLabel* m_size = nullptr;
    QTextEdit* m_reason = nullptr;
    QLineEdit* m_savePath = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QString m_path;
    QImage m_image;
    bool m_loaded = false;
};
