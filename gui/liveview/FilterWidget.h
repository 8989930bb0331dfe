// A search line with a hint text and a clear button that fades in while the line holds text.
// filterChanged reports the operator's edits (and the clearing), not text set from code.
#pragma once

#include <QWidget>

class HintLineEdit;
class IconButton;

// Declared and not reached: the device tree shows no filter line above its rows.
class FilterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FilterWidget(QWidget* parent = nullptr, bool noSpacer = false);

    QString text() const;
    void setText(const QString& text);
    void setFixedHeight(int height);
    bool refuseFocus() const;
    void setRefuseFocus(bool on);

    HintLineEdit* lineEdit() const { return m_edit; }
    IconButton* clearButton() const { return m_clear; }

signals:
    void filterChanged(const QString& text);

public slots:
    void reset();
    void checkButton(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int clearMargin() const;

    HintLineEdit* m_edit = nullptr;
    IconButton* m_clear = nullptr;
    QString m_lastText;
};
