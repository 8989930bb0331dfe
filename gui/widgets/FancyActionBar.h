// A bar of FancyToolButtons, one per action, with no background of its own.
#pragma once

#include <QWidget>

class QAction;
class QHBoxLayout;

class FancyActionBar : public QWidget
{
    Q_OBJECT
public:
    explicit FancyActionBar(QWidget* parent = nullptr);

    void addButtonForAction(QAction* action);
    void insertButtonForAction(int index, QAction* action);
    QHBoxLayout* buttonLayout() const { return m_buttonLayout; }

    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_buttonLayout = nullptr;
};
