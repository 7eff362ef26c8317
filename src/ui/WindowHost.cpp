// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHost.h"

#include <QAction>
#include <QMdiSubWindow>
#include <algorithm>

namespace qx {

ChildWindow *childWindow(QWidget *content) { return dynamic_cast<ChildWindow *>(content); }

WindowKind windowKindOf(QWidget *content)
{
    const ChildWindow *w = childWindow(content);
    return w ? w->windowKind() : WindowKind::Other;
}

QMdiSubWindow *childFrame(QWidget *content)
{
    return content ? qobject_cast<QMdiSubWindow *>(content->parentWidget()) : nullptr;
}

void restoreChild(QWidget *content)
{
    if (!content)
        return;
    if (QMdiSubWindow *frame = childFrame(content))
        frame->showNormal();
    else
        content->showNormal();
}

void placeInside(QMdiSubWindow *frame, const QSize &client)
{
    if (!frame || client.isEmpty())
        return;
    // No larger than the work area unless its content cannot do with less (the area then
    // scrolls), and moved in so that its top left corner and as much as fits are seen.
    const QSize least = frame->minimumSizeHint().expandedTo(frame->minimumSize());
    const QSize size = frame->size().boundedTo(client).expandedTo(least);
    const int x = std::clamp(frame->x(), 0, std::max(0, client.width() - size.width()));
    const int y = std::clamp(frame->y(), 0, std::max(0, client.height() - size.height()));
    frame->setGeometry(x, y, size.width(), size.height());
}

QWidget *SingleWindow::show(const std::function<QWidget *()> &create)
{
    if (m_window) {
        restoreChild(m_window);
        return m_window;
    }
    QWidget *w = create ? create() : nullptr;
    m_window = w;
    if (m_menuItem) {
        m_menuItem->setChecked(w != nullptr);
        if (w)
            QObject::connect(w, &QObject::destroyed, m_menuItem, [item = m_menuItem] { item->setChecked(false); });
    }
    return w;
}

} // namespace qx
