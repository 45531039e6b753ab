/*
 * Implements the site editor's view over the main window: a site list, a category tree and the
 * editor's other controls, each control reached by its object name. The editor works in row
 * numbers, control names and flat tree indexes, and this file turns them into Qt items and
 * widgets. Signals are blocked around each change the view makes itself, so only the user's own
 * actions reach the editor's handlers. The category tree is numbered as one sequence, each top
 * item followed by its children, and TreeItemAt, TreeIndexOf, Tree and ShowTree all share that
 * numbering. While the view is quiet, messages are not shown and questions are answered as
 * cancelled.
 */
#include "app/site_view.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVariant>

#include "app/form_controls.h"
#include "app/qt_text.h"
#include "app/text_dialog.h"

namespace {

const QString& MessageTitle() {
    static const QString title = QStringLiteral("岚舟：");
    return title;
}

// Any state other than checked or mixed shows as unchecked.
Qt::CheckState ToQt(std::int32_t state) {
    switch (state) {
        case CategoryTree::kChecked:
            return Qt::Checked;
        case CategoryTree::kMixed:
            return Qt::PartiallyChecked;
        default:
            return Qt::Unchecked;
    }
}

// This is the inverse of ToQt, used to read states back from the items.
std::int32_t FromQt(Qt::CheckState state) {
    switch (state) {
        case Qt::Checked:
            return CategoryTree::kChecked;
        case Qt::PartiallyChecked:
            return CategoryTree::kMixed;
        default:
            return CategoryTree::kUnchecked;
    }
}

// Items the user can tick, but whose third state the editor sets: Qt's automatic
// tri-state would check a parent's children along with it.
constexpr Qt::ItemFlags kTreeItemFlags =
    Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;

}  // namespace

QtSiteView::QtSiteView(QWidget* root, QListWidget* list, QTreeWidget* tree, QGroupBox* listGroup)
    : m_root(root), m_list(list), m_tree(tree), m_listGroup(listGroup) {}

// The pointer found by name is cached. A name with no widget caches null and is searched again on
// every call, and the cached pointers assume the controls live as long as the view.
QWidget* QtSiteView::Control(const std::string& control) const {
    auto& cached = m_controls[control];
    if (!cached) cached = m_root->findChild<QWidget*>(Q(control));
    return cached;
}

std::int32_t QtSiteView::RowCount() const {
    return m_list->count();
}

std::string QtSiteView::RowText(std::int32_t row) const {
    const QListWidgetItem* item = m_list->item(row);
    return item ? G(item->text()) : std::string();
}

bool QtSiteView::RowChecked(std::int32_t row) const {
    const QListWidgetItem* item = m_list->item(row);
    return item && item->checkState() == Qt::Checked;
}

// The run host greys a row by clearing this same flag.
bool QtSiteView::RowGreyed(std::int32_t row) const {
    const QListWidgetItem* item = m_list->item(row);
    return item && !(item->flags() & Qt::ItemIsEnabled);
}

// A row outside the list is ignored; with signals blocked, the new text and check state are not
// reported as the user's changes.
void QtSiteView::SetRow(std::int32_t row, const std::string& text, bool checked) {
    QListWidgetItem* item = m_list->item(row);
    if (!item) return;
    const QSignalBlocker block(m_list);
    item->setText(Q(text));
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void QtSiteView::SetRowChecked(std::int32_t row, bool checked) {
    QListWidgetItem* item = m_list->item(row);
    if (!item) return;
    const QSignalBlocker block(m_list);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void QtSiteView::AppendRow(const std::string& text, bool checked) {
    const QSignalBlocker block(m_list);
    auto* item = new QListWidgetItem(Q(text));
    // New rows are not editable, so their text changes only through SetRow.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_list->addItem(item);
}

void QtSiteView::RemoveRow(std::int32_t row) {
    if (row < 0 || row >= m_list->count()) return;
    const QSignalBlocker block(m_list);
    // The selection is read before the take, since the current item leaves the list with it.
    const bool wasSelected = SelectedRow() == row;
    delete m_list->takeItem(row);
    // A list box loses its selection with the selected row; Qt would move it to a
    // neighbour, and the editor decides itself which row to select next.
    if (wasSelected) {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
    }
}

void QtSiteView::ClearRows() {
    const QSignalBlocker block(m_list);
    m_list->clear();
}

// A current item that is not selected counts as no selection and gives -1.
std::int32_t QtSiteView::SelectedRow() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item && item->isSelected() ? m_list->row(item) : -1;
}

void QtSiteView::SelectRow(std::int32_t row) {
    const QSignalBlocker block(m_list);
    // A row outside the list, such as -1, clears both the current row and the selection.
    if (row < 0 || row >= m_list->count()) {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
        return;
    }
    // ClearAndSelect makes the row current and the only selected row; the scroll then brings it
    // into view.
    m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_list->scrollToItem(m_list->item(row));
}

void QtSiteView::SetListTitle(const std::string& title) {
    m_listGroup->setTitle(Q(title));
}

std::string QtSiteView::Text(const std::string& control) const {
    QWidget* widget = Control(control);
    // The kinds are tried in this order: line edit, the combo box's shown text, button caption,
    // label. A missing or other widget gives an empty string.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return G(edit->text());
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return G(combo->currentText());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return G(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) return G(label->text());
    return {};
}

void QtSiteView::SetText(const std::string& control, const std::string& text) {
    QWidget* widget = Control(control);
    if (!widget) return;
    const QSignalBlocker block(widget);
    // Only line edits and labels take text here; other kinds of widget, and missing names, are
    // ignored.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(Q(text));
        // Long folders show from their start, not their end.
        edit->setCursorPosition(0);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(Q(text));
    }
}

std::int32_t QtSiteView::Index(const std::string& control) const {
    auto* combo = qobject_cast<QComboBox*>(Control(control));
    // A missing combo box reads as index 0, the same as its first item.
    return combo ? combo->currentIndex() : 0;
}

void QtSiteView::SetIndex(const std::string& control, std::int32_t index) {
    auto* combo = qobject_cast<QComboBox*>(Control(control));
    if (!combo) return;
    const QSignalBlocker block(combo);
    // An index from a hand-edited file that names no item leaves the list on its first.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

bool QtSiteView::Checked(const std::string& control) const {
    auto* button = qobject_cast<QAbstractButton*>(Control(control));
    return button && button->isChecked();
}

void QtSiteView::SetChecked(const std::string& control, bool checked) {
    auto* button = qobject_cast<QAbstractButton*>(Control(control));
    if (!button) return;
    const QSignalBlocker block(button);
    button->setChecked(checked);
}

std::string QtSiteView::Tag(const std::string& control) const {
    QWidget* widget = Control(control);
    if (!widget) return {};
    // The tag is stored as raw bytes in a dynamic property, so any byte string comes back as it
    // went in; an unset property gives an empty string.
    const QByteArray bytes = widget->property(kTagProperty).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void QtSiteView::SetTag(const std::string& control, const std::string& tag) {
    if (QWidget* widget = Control(control))
        widget->setProperty(kTagProperty,
                            QByteArray(tag.data(), static_cast<qsizetype>(tag.size())));
}

bool QtSiteView::Enabled(const std::string& control) const {
    QWidget* widget = Control(control);
    // A name with no widget counts as enabled.
    return !widget || widget->isEnabled();
}

void QtSiteView::SetEnabled(const std::string& control, bool on) {
    if (QWidget* widget = Control(control)) widget->setEnabled(on);
}

void QtSiteView::SetVisible(const std::string& control, bool on) {
    if (QWidget* widget = Control(control)) widget->setVisible(on);
}

void QtSiteView::SetCaption(const std::string& control, const std::string& caption) {
    QWidget* widget = Control(control);
    // Only buttons and labels take a caption; other widgets and missing names are ignored.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(Q(caption));
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(Q(caption));
}

std::string QtSiteView::Caption(const std::string& control) const {
    QWidget* widget = Control(control);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return G(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) return G(label->text());
    return {};
}

QTreeWidgetItem* QtSiteView::TreeItemAt(std::int32_t index) const {
    if (index < 0) return nullptr;
    // Counts items in display order, each top item followed by its children. For example, with top
    // items A (children a1, a2) and B, index 0 is A, 1 is a1, 2 is a2 and 3 is B. Only two levels
    // are walked.
    std::int32_t at = 0;
    for (int top = 0; top < m_tree->topLevelItemCount(); ++top) {
        QTreeWidgetItem* item = m_tree->topLevelItem(top);
        if (at++ == index) return item;
        for (int child = 0; child < item->childCount(); ++child)
            if (at++ == index) return item->child(child);
    }
    return nullptr;
}

std::int32_t QtSiteView::TreeIndexOf(const QTreeWidgetItem* wanted) const {
    if (!wanted) return -1;
    std::int32_t at = 0;
    for (int top = 0; top < m_tree->topLevelItemCount(); ++top) {
        const QTreeWidgetItem* item = m_tree->topLevelItem(top);
        if (item == wanted) return at;
        ++at;
        // The counter moves on with every child, so this matches TreeItemAt's numbering; an item
        // that is not found gives -1.
        for (int child = 0; child < item->childCount(); ++child, ++at)
            if (item->child(child) == wanted) return at;
    }
    return -1;
}

CategoryTree QtSiteView::Tree() const {
    CategoryTree tree;
    for (int top = 0; top < m_tree->topLevelItemCount(); ++top) {
        const QTreeWidgetItem* item = m_tree->topLevelItem(top);
        // Each item keeps its category value under Qt::UserRole in column 0; top items are level 0
        // and children level 1.
        tree.items.push_back({G(item->text(0)), G(item->data(0, Qt::UserRole).toString()), 0,
                              FromQt(item->checkState(0))});
        for (int child = 0; child < item->childCount(); ++child) {
            const QTreeWidgetItem* leaf = item->child(child);
            tree.items.push_back({G(leaf->text(0)), G(leaf->data(0, Qt::UserRole).toString()), 1,
                                  FromQt(leaf->checkState(0))});
        }
    }
    return tree;
}

void QtSiteView::ShowTree(const CategoryTree& tree) {
    const QSignalBlocker block(m_tree);
    // The same items with other check states (the editor's check rules) are updated in
    // place: the rules run from the tree's own item signals, and rebuilding would delete
    // the item whose change is being delivered.
    const CategoryTree shown = Tree();
    // The shape is the same when the lengths match and each item has the same level, text and
    // value, so only check states differ. Flipping one check keeps the shape; renaming a category
    // does not.
    bool sameShape = shown.items.size() == tree.items.size();
    for (std::size_t i = 0; sameShape && i < tree.items.size(); ++i)
        sameShape = shown.items[i].level == tree.items[i].level &&
                    shown.items[i].text == tree.items[i].text &&
                    shown.items[i].value == tree.items[i].value;
    if (sameShape) {
        for (std::size_t i = 0; i < tree.items.size(); ++i)
            TreeItemAt(static_cast<std::int32_t>(i))->setCheckState(0, ToQt(tree.items[i].state));
        return;
    }
    m_tree->clear();
    QTreeWidgetItem* parent = nullptr;
    for (const CategoryItem& category : tree.items) {
        // An item above level 0 that comes before any top item becomes a top item itself. Any
        // level above 0 goes under the last top item, so level 2 is placed like level 1.
        QTreeWidgetItem* item = category.level > 0 && parent ? new QTreeWidgetItem(parent)
                                                             : new QTreeWidgetItem(m_tree);
        if (category.level == 0 || !parent) parent = item;
        item->setText(0, Q(category.text));
        item->setData(0, Qt::UserRole, Q(category.value));
        item->setFlags(kTreeItemFlags);
        item->setCheckState(0, ToQt(category.state));
    }
    // Every parent is opened after a rebuild, so all children and their check boxes can be seen.
    m_tree->expandAll();
}

std::int32_t QtSiteView::TreeSelectedIndex() const {
    const QTreeWidgetItem* item = m_tree->currentItem();
    // As with the list, a current item that is not selected gives -1.
    return item && item->isSelected() ? TreeIndexOf(item) : -1;
}

void QtSiteView::SelectTreeItem(std::int32_t index) {
    const QSignalBlocker block(m_tree);
    QTreeWidgetItem* item = TreeItemAt(index);
    if (!item) {
        m_tree->setCurrentItem(nullptr);
        m_tree->clearSelection();
        return;
    }
    // The item becomes current and the only selected one; with signals blocked, the editor sees no
    // selection change.
    m_tree->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
}

void QtSiteView::ShowMessage(const std::string& text) {
    if (m_quiet) return;
    QMessageBox::information(m_root, MessageTitle(), Q(text));
}

bool QtSiteView::AskOkCancel(const std::string& text) {
    // A quiet view answers as if Cancel had been pressed; Ok is the default button.
    if (m_quiet) return false;
    return QMessageBox::question(m_root, MessageTitle(), Q(text),
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

std::optional<std::string> QtSiteView::AskText(const std::string& title, const std::string& prompt,
                                               const std::string& initial) {
    // nullopt means either a quiet view or a cancelled dialog; an accepted empty text comes back
    // as an empty string, not nullopt.
    if (m_quiet) return std::nullopt;
    TextRequest request;
    request.text = initial;
    request.prompt = prompt;
    request.title = title;
    request.inputMode = true;
    // The scope operator calls the free AskText, which this member's own name hides.
    const TextResult result = ::AskText(request, m_root);
    if (!result.ok) return std::nullopt;
    return result.text;
}
