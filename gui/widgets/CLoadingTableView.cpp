/*
 * Lays a loading overlay over a table and turns its enabled state into the showLoading and
 * hideLoading signals, to which the overlay and its animation are connected.
 */
#include "widgets/CLoadingTableView.h"

#include "widgets/CLoadingWidget.h"

#include <QEvent>
#include <QHBoxLayout>

CLoadingTableView::CLoadingTableView(QWidget* parent) : QTableView(parent)
{
    m_overlay = LoadingOverlay::create(this, new QHBoxLayout, &m_picture, &m_movie);
}

void CLoadingTableView::resizeEvent(QResizeEvent* event)
{
    // No layout of the table holds the overlay, so its size has to be copied here.
    m_overlay->resize(size());
    QTableView::resizeEvent(event);
}

void CLoadingTableView::showEvent(QShowEvent* event)
{
    m_overlay->raise();
    // The overlay follows the table's state at every show, whatever happened while hidden.
    if (isEnabled())
        emit hideLoading();
    else
        emit showLoading();
    QTableView::showEvent(event);
}

void CLoadingTableView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            emit hideLoading();
        else
            emit showLoading();
    }
    QTableView::changeEvent(event);
}
