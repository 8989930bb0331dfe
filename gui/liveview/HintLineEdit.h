// A line edit that can refuse the focus that window activation or a closing pop-up hands it,
// so a filter line above a tree does not steal the keyboard until it is clicked.
#pragma once

#include <QLineEdit>

class HintLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit HintLineEdit(QWidget* parent = nullptr);

    void setHintEnabled(bool on);
    bool refuseFocus() const { return m_refuseFocus; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    Qt::FocusPolicy m_defaultPolicy;
    bool m_refuseFocus = false;
};
