/*
 * Keeps a selected row selected when Qt would deselect it, and reports that press later through
 * selectedRowCtrlClicked from the event loop.
 */
#include "app/site_list_widget.h"

#include <QPointer>

QItemSelectionModel::SelectionFlags SiteListWidget::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    // A command without Deselect passes through as Qt chose it.
    if (!flags.testFlag(QItemSelectionModel::Deselect)) return flags;
    // Reported once the view has finished with the event, from the event loop.
    const QPointer<SiteListWidget> self(const_cast<SiteListWidget*>(this));
    const int row = index.row();
    QMetaObject::invokeMethod(
        self.data(),
        [self, row] {
            // The guarded pointer drops the signal if the widget is deleted before the queued call
            // runs.
            if (self) emit self->selectedRowCtrlClicked(row);
        },
        Qt::QueuedConnection);
    // NoUpdate leaves the selection as it was.
    return QItemSelectionModel::NoUpdate;
}
