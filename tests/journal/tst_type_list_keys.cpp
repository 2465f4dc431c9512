// Enter that picks a type in the transaction editor's open type list, on a real X display
// under a window manager. The list takes the press and closes; the window system hands the
// release to the editor's window, whose box then has the keyboard, or to the list when the
// key came up before the program closed it. Either way the box moves on to the security
// name, as Enter in the closed box does, and the name typed next goes there.
#include "addentry_fixture.h"
#include "support/x_display.h"

#include <QAbstractItemView>

using namespace qb;
using namespace qb::test;

class TestTypeListKeys : public QObject {
    Q_OBJECT
private slots:
    void enter_that_picks_a_type_moves_on_data();
    void enter_that_picks_a_type_moves_on();
};

void TestTypeListKeys::enter_that_picks_a_type_moves_on_data() {
    QTest::addColumn<bool>("by_mouse");
    QTest::addColumn<bool>("tapped");
    QTest::newRow("opened with a click, Enter held") << true << false;
    QTest::newRow("opened with Alt+Down, Enter held") << false << false;
    QTest::newRow("opened with a click, Enter tapped while busy") << true << true;
    QTest::newRow("opened with Alt+Down, Enter tapped while busy") << false << true;
}

void TestTypeListKeys::enter_that_picks_a_type_moves_on() {
    QFETCH(bool, by_mouse);
    QFETCH(bool, tapped);
    EditorFixture f;
    f.mdi->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.mdi));
    // The pointer away from the program's windows until it clicks: keys go by the keyboard
    // focus alone.
    QVERIFY(xdotool({"mousemove", "1279", "1023"}));
    QVERIFY(xdotool({"key", "ctrl+b"}));
    QTRY_VERIFY(f.shell->is_form_loaded(QStringLiteral("AddEntry")));
    auto* w = f.shell->window_as<AddEntry>(QStringLiteral("AddEntry"));
    QComboBox* box = w->Combo1;
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->currentText(), QStringLiteral("Buy"));
    if (by_mouse) {
        const QPoint middle = box->mapToGlobal(box->rect().center());
        QVERIFY(xdotool({"mousemove", QString::number(middle.x()), QString::number(middle.y()), "click", "1"}));
    } else {
        // The editor opens on the security name; the type box is before it.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->security_name_textbox));
        QVERIFY(xdotool({"key", "shift+Tab"}));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        QVERIFY(xdotool({"key", "alt+Down"}));
    }
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible() && list->window()->isActiveWindow());
    QVERIFY(xdotool({"key", "Down"}));
    QTRY_COMPARE(list->currentIndex().row(), box->currentIndex() + 1);
    if (tapped) {
        // Waiting for xdotool, the program handles nothing: Enter is up again before the list
        // has seen it go down.
        QVERIFY(xdotool({"key", "Return"}));
    } else {
        // Held as a person holds it: the list is gone before the key comes up.
        QVERIFY(xdotool({"keydown", "Return"}));
        QTRY_VERIFY(!list->isVisible());
        QVERIFY(xdotool({"keyup", "Return"}));
    }
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->security_name_textbox));
    QVERIFY(xdotool({"type", "Acme"}));
    QTRY_COMPARE(w->security_name_textbox->text(), QStringLiteral("Acme"));
    QCOMPARE(box->currentText(), QStringLiteral("Sell"));
}

QB_OPENBOX_TEST_MAIN(TestTypeListKeys)

#include "tst_type_list_keys.moc"
