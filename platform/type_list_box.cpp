#include "platform/type_list_box.h"
#include "core/core.h"

#include <QEvent>
#include <QListView>
#include <algorithm>

namespace qb {
namespace {

// Qt measures every item of a box, twice, to size it: the 150,000 types of a full pref.dat
// held the Charts window for most of a second, and a type of a megabyte made its boxes
// millions of pixels wide. A box is as wide as Qt makes one holding its first items, each
// as long as Customize Preferences lets a type be: a list a user keeps shows as it did.
constexpr int kMeasuredItems = 1000;

} // namespace

TypeListBox::TypeListBox(QWidget* parent) : QComboBox(parent) {
    // Every item is one line in one font: the list drops without laying out each of them.
    if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
    const QAbstractItemModel* items = model();
    connect(items, &QAbstractItemModel::rowsInserted, this, &TypeListBox::forget_size);
    connect(items, &QAbstractItemModel::rowsRemoved, this, &TypeListBox::forget_size);
    connect(items, &QAbstractItemModel::rowsMoved, this, &TypeListBox::forget_size);
    connect(items, &QAbstractItemModel::dataChanged, this, &TypeListBox::forget_size);
    connect(items, &QAbstractItemModel::layoutChanged, this, &TypeListBox::forget_size);
    connect(items, &QAbstractItemModel::modelReset, this, &TypeListBox::forget_size);
}

QSize TypeListBox::minimumSizeHint() const {
    if (!size_ || size_editable_ != isEditable()) {
        QStringList texts;
        for (int i = 0; i < std::min(count(), kMeasuredItems); ++i) texts << itemText(i).left(kMaxTypeLength);
        QComboBox measured;
        measured.setEditable(isEditable());
        measured.setFont(font());
        measured.addItems(texts);
        size_ = measured.minimumSizeHint();
        size_editable_ = isEditable();
    }
    return *size_;
}

// Qt's own box, once shown, wants the width it cannot go below.
QSize TypeListBox::sizeHint() const { return minimumSizeHint(); }

void TypeListBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) forget_size();
    QComboBox::changeEvent(event);
}

void TypeListBox::forget_size() {
    size_.reset();
    updateGeometry();
}

} // namespace qb
