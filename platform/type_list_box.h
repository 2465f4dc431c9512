#pragma once
// The boxes that list the transaction types, of which pref.dat may hold 150,000, or one a
// megabyte long.
#include <QComboBox>
#include <optional>

namespace qb {

// Sized as Qt sizes a box to its items, from the first of them only; the list drops
// without laying out each item. The box keeps the model it was made with.
class TypeListBox : public QComboBox {
public:
    explicit TypeListBox(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void forget_size();
    mutable std::optional<QSize> size_;
    mutable bool size_editable_ = false;
};

} // namespace qb
