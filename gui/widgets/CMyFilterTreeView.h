// A light tree view over one shared device model, with a text filter in front of it. It reports
// left and right clicks and check-box toggles; the indexes it reports are the proxy's.
#pragma once

#include <QTreeView>

class CMyFilterProxyModel;

class CMyFilterTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit CMyFilterTreeView(QWidget* parent = nullptr);
    ~CMyFilterTreeView() override;

    // The model becomes the proxy's source; the view keeps showing the proxy.
    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;
    void setRejectAll(bool reject);
    CMyFilterProxyModel* proxy() const { return m_proxy; }

signals:
    void leftClicked(const QModelIndex& index);
    void rightClicked(const QModelIndex& index);
    void checkChanged(const QModelIndex& index);

public slots:
    void expand();
    void onexpand_collapse();
    // A dot matches only a dot; other expression characters keep their meaning; case is ignored.
    void patternChanged(const QString& pattern);
    void searchActived(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CMyFilterProxyModel* m_proxy = nullptr;
    bool m_expandingAll = false;
};
