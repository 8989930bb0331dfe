// A titled row of large function buttons with a tip line under it that names the button the
// mouse is over.
#pragma once

#include <QMap>
#include <QWidget>

class CFunToolButton;
class QButtonGroup;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QIcon;
class QLabel;

class CButtonPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CButtonPanel(QWidget* parent = nullptr);

    int addButton(const QString& text, const QString& tip, const QIcon& icon, int id, QSize size,
                  const QString& imageName);
    void setTitle(const QString& text);
    void setButtonHidden(int id, bool hidden);

    CFunToolButton* button(int id) const { return m_buttons.value(id); }
    QList<int> buttonIds() const;
    QLabel* tipLabel() const { return m_tip; }

signals:
    void btnClicked(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* m_group = nullptr;
    QHBoxLayout* m_row = nullptr;
    QFrame* m_spacer = nullptr;
    QLabel* m_tip = nullptr;
    QButtonGroup* m_buttonGroup = nullptr;
    QMap<int, CFunToolButton*> m_buttons;
    QList<int> m_order;
};
