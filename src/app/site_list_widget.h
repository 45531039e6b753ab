#pragma once

#include <QListWidget>

// The main window's site list 列表框. A single-selection view takes a Ctrl-click (or
// Ctrl+Space) on the selected row for a deselection, which would leave the editor showing
// a site no row stands for; here the row stays selected and the press is reported, so the
// window can treat it as the Ctrl-click on a row it is everywhere else.
class SiteListWidget : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

signals:
    // Sent after the event that would have deselected `row`.
    void selectedRowCtrlClicked(int row);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
};
