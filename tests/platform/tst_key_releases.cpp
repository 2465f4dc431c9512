// The windows act on a key's release only in the widget that had its press. A box closed
// by Enter's press, a menu key or a popup leaves the release to the widget the keyboard
// goes back to: there it does nothing, where the same key pressed there acts.
#include "checklists/addchecklist.h"
#include "checklists/checklists_windows.h"
#include "checklists/showchecklists.h"
#include "core/text_helpers.h"
#include "journal/addentry.h"
#include "journal/title.h"
#include "market/chart.h"
#include "market/market_windows.h"
#include "market/news.h"
#include "market/quotes.h"
#include "market/research.h"
#include "references/references_windows.h"
#include "references/savecallnotes.h"
#include "support/screens_shell.h"
#include "support/webengine_test_main.h"

#include <QAbstractSlider>
#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

using namespace qb;
using namespace qb::test;

namespace {

// The whole program on a fresh folder: three entries, a long checklist and a short one,
// eight research links; every fetch fails.
struct Program : ScreensShell {
    Program()
        : ScreensShell([](Shell& s) {
              register_journal_windows(s);
              register_checklists_windows(s);
              register_references_windows(s);
              register_market_windows(s);
          }) {
        fx.start();
        Core& c = *fx.core;
        for (const char* name : {"Acme", "Bolt", "Crest"}) {
            SummaryEntry* e = start_new_entry(c);
            QVERIFY(e);
            e->security = QString::fromLatin1(name);
            e->symbol = e->security.toUpper();
            e->transaction = QStringLiteral("Buy");
            QVERIFY(c.save_entry());
        }
        c.Checklists.clear();
        for (int n : {30, 1}) {
            Checklist list = c.blank_checklist;
            list.Inuse = kTrue;
            list.ShowIt = 1;
            list.Name = QStringLiteral("List of %1").arg(n);
            for (int i = 0; i < n; ++i)
                list.Item[size_t(i)] = QStringLiteral("Item %1: does it earn its keep year after year? ").arg(i).repeated(3);
            list.TotalItems = int16_t(n);
            c.Checklists.append(list);
        }
        QVERIFY(c.save_checklist());
        c.custom_links = make_tag(QStringLiteral("numlinks"), QStringLiteral("8"));
        for (int i = 1; i <= 8; ++i)
            c.custom_links += make_tag(QStringLiteral("button%1").arg(i), QStringLiteral("Site %1").arg(i)) +
                              make_tag(QStringLiteral("link%1").arg(i), QStringLiteral("site%1.example.com").arg(i));
        open_shell();
    }
    template <typename T> T* window(const char* name) { return shell->window_as<T>(QString::fromLatin1(name)); }
    void menu(const char* item) { mdi->menu_item(QString::fromLatin1(item))->trigger(); }
};

// The widget whose release a window acts on, in the window as the user reaches it.
QWidget* open_at(Program& f, const QString& where) {
    if (where == u"chart") {
        f.menu("mnuChart");
        auto* w = f.window<Chart>("Chart");
        w->Symbol->setText(QStringLiteral("ACME"));
        return w->Symbol;
    }
    if (where == u"news") {
        f.menu("mnuNews");
        auto* w = f.window<News>("News");
        w->Symbol->setText(QStringLiteral("ACME"));
        return w->Symbol;
    }
    if (where == u"quotes") {
        f.menu("mnuQuotes");
        auto* w = f.window<Quotes>("Quotes");
        w->Symbol->setText(QStringLiteral("ACME"));
        return w->Symbol;
    }
    if (where == u"research") {
        f.menu("mnuWeb");
        return f.window<Research>("Research")->Web_url[0];
    }
    if (where == u"entry list") {
        f.press(button_summary);
        return f.window<Title>("Title")->Date_Entry_Display_text[0];
    }
    if (where == u"transaction editor") {
        f.press(button_buy);
        return f.window<AddEntry>("AddEntry")->security_name_textbox;
    }
    if (where == u"transaction checklist") {
        f.press(button_buy);
        return f.window<AddEntry>("AddEntry")->Text6[0];
    }
    if (where == u"checklist list") {
        f.press(button_checklists);
        return f.window<ShowChecklists>("ShowChecklists")->Title_textbox[0];
    }
    if (where == u"checklist editor") {
        f.press(button_new_checklist);
        return f.window<AddChecklist>("AddChecklist")->name_text;
    }
    if (where == u"checklist item") {
        f.press(button_new_checklist);
        return f.window<AddChecklist>("AddChecklist")->Text1[0];
    }
    if (where == u"call notes") {
        f.press(button_call_notes);
        return f.window<SaveCallNotes>("SaveCallNotes")->security_name;
    }
    return nullptr;
}

// What a key's action shows: where the keyboard is, what was fetched and said, the scroll
// bars, the box's text, the chosen entry and checklist.
struct Seen {
    QWidget* focus = nullptr;
    qsizetype fetches = 0;
    qsizetype boxes = 0;
    QList<int> bars;
    QString text;
    int32_t entry = 0;
    int16_t checklist = 0;
    bool operator==(const Seen&) const = default;
};

Seen seen(Program& f, QWidget* box) {
    Seen s;
    s.focus = QApplication::focusWidget();
    s.fetches = f.fx.http.requests.size();
    s.boxes = f.fx.messages.boxes.size();
    for (const QAbstractSlider* bar : box->window()->findChildren<QAbstractSlider*>()) s.bars << bar->value();
    if (auto* line = qobject_cast<QLineEdit*>(box)) s.text = line->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) s.text = edit->toPlainText();
    s.entry = f.core().current_entry.index;
    s.checklist = f.core().current_checklist_index;
    return s;
}

} // namespace

class TestKeyReleases : public QObject {
    Q_OBJECT
private slots:
    void release_without_its_press_does_nothing_data();
    void release_without_its_press_does_nothing();
    void key_pressed_in_a_drop_down_is_its_boxs();
};

void TestKeyReleases::release_without_its_press_does_nothing_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("key");
    QTest::newRow("chart: Enter draws") << "chart" << int(Qt::Key_Return);
    QTest::newRow("news: Enter fetches") << "news" << int(Qt::Key_Enter);
    QTest::newRow("quotes: Enter fetches") << "quotes" << int(Qt::Key_Return);
    QTest::newRow("research: PageDown pages the links") << "research" << int(Qt::Key_PageDown);
    QTest::newRow("entry list: Down moves the highlight") << "entry list" << int(Qt::Key_Down);
    QTest::newRow("entry list: Enter moves the highlight") << "entry list" << int(Qt::Key_Return);
    QTest::newRow("transaction editor: Enter moves on") << "transaction editor" << int(Qt::Key_Return);
    QTest::newRow("transaction editor: PageDown pages the items") << "transaction checklist" << int(Qt::Key_PageDown);
    QTest::newRow("checklist list: Down moves the highlight") << "checklist list" << int(Qt::Key_Down);
    QTest::newRow("checklist editor: Enter moves on") << "checklist editor" << int(Qt::Key_Return);
    QTest::newRow("checklist editor: PageDown pages the items") << "checklist item" << int(Qt::Key_PageDown);
    QTest::newRow("call notes: Enter moves on") << "call notes" << int(Qt::Key_Return);
}

void TestKeyReleases::release_without_its_press_does_nothing() {
    QFETCH(QString, where);
    QFETCH(int, key);
    Program f;
    QWidget* box = open_at(f, where);
    QVERIFY(box && box->isVisible());
    QApplication::setActiveWindow(box->window());
    box->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), box);
    const Seen before = seen(f, box);
    // The release of a key pressed in a box that has gone since.
    QTest::keyRelease(box, Qt::Key(key));
    QVERIFY(seen(f, box) == before);
    // Pressed and released in the box, the key acts.
    QTest::keyClick(box, Qt::Key(key));
    QVERIFY(!(seen(f, box) == before));
}

// Enter picks a type in the open list of the transaction editor's type box: the list takes the
// press and closes, the box has the release and moves on, as it does for Enter in the box.
void TestKeyReleases::key_pressed_in_a_drop_down_is_its_boxs() {
    Program f;
    f.press(button_buy);
    auto* w = f.window<AddEntry>("AddEntry");
    QComboBox* box = w->Combo1;
    QVERIFY(box->isVisible() && box->count() > 1);
    QApplication::setActiveWindow(box->window());
    box->setFocus(Qt::MouseFocusReason);
    box->showPopup();
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyPress(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QTest::keyRelease(box, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->security_name_textbox);
    // A key of another window's popup is not the box's.
    box->setFocus(Qt::MouseFocusReason);
    QMenu menu;
    QAction* item = menu.addAction(QStringLiteral("x"));
    menu.popup(QPoint(0, 0));
    QTRY_VERIFY(menu.isVisible());
    menu.setActiveAction(item);
    QTest::keyPress(&menu, Qt::Key_Return);
    QTRY_VERIFY(!menu.isVisible());
    QTest::keyRelease(box, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box);
}

QB_WEBENGINE_TEST_MAIN(TestKeyReleases)
#include "tst_key_releases.moc"
