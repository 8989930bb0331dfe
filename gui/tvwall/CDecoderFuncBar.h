// A small floating bar for schemes with three buttons: save, save as and add a tour plan.
#pragma once

#include <QFrame>

class QToolButton;

// Declared and not reached: nothing makes this bar; the decoder window's Save button saves schemes.
class CDecoderFuncBar : public QFrame
{
    Q_OBJECT
public:
    explicit CDecoderFuncBar(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override { return QSize(300, 52); }
    QToolButton* saveButton() const { return m_btnSave; }
    QToolButton* saveAsButton() const { return m_btnSaveAs; }
    QToolButton* tourPlanButton() const { return m_btnTourPlan; }

signals:
    void savePreProgram();
    void saveAsPreProgram();
    void addTourPlan();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_btnSave = nullptr;
    QToolButton* m_btnSaveAs = nullptr;
    QToolButton* m_btnTourPlan = nullptr;
};
