// The filter of CMyFilterTreeView: a row shows when its column-0 text matches the expression and
// every row above it shows (not recursive: a group that does not match hides its devices).
#pragma once

#include <QSortFilterProxyModel>

class CMyFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit CMyFilterProxyModel(QObject* parent = nullptr);

    void setRejectAll(bool reject);
    bool rejectAll() const { return m_rejectAll; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool m_rejectAll = false;
};
