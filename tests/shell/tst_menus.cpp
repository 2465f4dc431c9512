// The menu tree and the toolbar against their tables, the toolbar's routing by screen, the
// menu handlers with logic of their own, driven through the fake dialogs and shell, and the
// menus' keys pressed in the text boxes.
// The text boxes' own keys come from the platform: the run named _x11 has an X display of
// its own (QB_TEST_X_DISPLAY), where a text box claims X11's keys, Ctrl+E among them.
#include "shell_fixture.h"

#include "checklists/checklists_windows.h"
#include "checklists/showchecklists.h"
#include "journal/addentry.h"
#include "journal/title.h"
#include "shell/tips.h"
#include "shell/user_update.h"
#include "support/x_display.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolBar>
#include <QUrlQuery>

using namespace qb;
using namespace qb::test;

class TestMenus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { f.reset(); }
    void menu_tree_data();
    void menu_tree();
    void every_menu_key_is_in_the_table();
    void menu_bar_order_and_hidden_popup();
    void toolbar_buttons_data();
    void toolbar_buttons();
    void new_and_view_items_press_bar_buttons_data();
    void new_and_view_items_press_bar_buttons();
    void toolbar_delete_data();
    void toolbar_delete();
    void toolbar_edit_and_tips();
    void calculator();
    void help_and_sec_filings();
    void backup();
    void restore();
    void export_checklist();
    void import_checklist();
    void windows_from_the_tools_menu();
    void about_box_and_wait_window();
    void about_box_and_wait_window_over_the_frame();
    void menu_keys_in_text_boxes_data();
    void menu_keys_in_text_boxes();
    void text_boxes_keep_their_editing_keys_data();
    void text_boxes_keep_their_editing_keys();

private:
    // Starts with the real list and editors, whose text boxes the user types in; init() left
    // these tests unstarted.
    bool start_with_real_screens();
    // Puts the focus in a text box of the kind named, in an active window.
    QWidget* focus_text_box(const QString& kind);

    std::unique_ptr<ShellFixture> f;
};

namespace {

// The menus' items in their order: menu, name, caption and key.
struct MenuItem {
    const char* menu;
    const char* name;
    const char* caption;
    const char* key;
};
const MenuItem kMenuItems[] = {
    {"mnuFile", "mnuImportChecklist", "Import Checklist from file", "Ctrl+I"},
    {"mnuFile", "mnuExportChecklist", "Export Checklist to file", "Ctrl+E"},
    {"mnuFile", "mnuSeperator", "", ""},
    {"mnuFile", "mnuPrint", "Print Screen", ""},
    {"mnuFile", "mnuSeperator2", "", ""},
    {"mnuFile", "mnuBackup", "Backup Data", ""},
    {"mnuFile", "mnuRestore", "Restore from Backup", ""},
    {"mnuFile", "mnuSeperator4", "", ""},
    {"mnuFile", "mnuExit", "Exit", ""},
    {"mnuNew", "mnuNewBuy", "Buy Transaction", "Ctrl+B"},
    {"mnuNew", "mnuNewSell", "Sell Transaction", "Ctrl+L"},
    {"mnuNew", "mnuNewOther", "Other Transaction", "Ctrl+O"},
    {"mnuNew", "mnuNewFile", "File Reference", "Ctrl+F"},
    {"mnuNew", "mnuNewWeb", "Web Page Reference", "Ctrl+W"},
    {"mnuNew", "mnuCallNotes", "Conference Call Notes", "Ctrl+N"},
    {"mnuNew", "mnuNewChecklist", "Checklist", "Ctrl+H"},
    {"mnuView", "mnuSummary", "Summary Data", "F3"},
    {"mnuView", "mnuDetailed", "Detailed Data", "F4"},
    {"mnuView", "mnuStockOfMonth", "Stock of Month", "F5"},
    {"mnuView", "mnuChecklists", "Checklists", "F6"},
    {"mnuTools", "mnuWeb", "Internet Research", "F7"},
    {"mnuTools", "mnuChart", "Charts", "F8"},
    {"mnuTools", "mnuNews", "News", "F9"},
    {"mnuTools", "mnuCalc", "Calculator", ""},
    {"mnuTools", "mnuReport", "Create Reports", "Ctrl+R"},
    {"mnuTools", "mnuQuotes", "Quotes Window", "F11"},
    {"mnuTools", "mnuCustom", "Customize Preferences", ""},
    {"mnuHelp", "mnuContent", "Detailed Help", "F1"},
    {"mnuHelp", "mnuTips", "Context Related Tips", "F2"},
    {"mnuHelp", "mnuTour", "Quick Tour", ""},
    {"mnuHelp", "mnuAbout", "About", ""},
    {"mnuPopUp", "mnuPopChart", "Chart", ""},
    {"mnuPopUp", "mnuPopNews", "News", ""},
    {"mnuPopUp", "mnuSEC", "SEC Filings", ""},
};

// Where the focus stands: a row of a list, the transaction editor's name box (completing) and
// notes box, and the tips window's topic line and tip text.
const char* const kTextBoxes[] = {"list row", "line", "lines", "tips line", "tips text"};

} // namespace

void TestMenus::init() {
    f = std::make_unique<ShellFixture>();
    f->write_prefs();
    // These start with the real screens themselves.
    const QByteArray test = QTest::currentTestFunction();
    if (test == "menu_keys_in_text_boxes" || test == "text_boxes_keep_their_editing_keys") return;
    QVERIFY(f->start());
}

void TestMenus::menu_tree_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    for (const MenuItem& i : kMenuItems) QTest::newRow(i.name) << i.menu << i.name << i.caption << i.key;
}

void TestMenus::menu_tree() {
    QFETCH(QString, menu);
    QFETCH(QString, name);
    QMenu* m = f->mdi()->menu(menu);
    QVERIFY(m);
    QAction* a = f->mdi()->menu_item(name);
    QVERIFY2(a, qPrintable(name));
    QVERIFY(m->actions().contains(a));
    QTEST(a->text(), "caption");
    QTEST(a->shortcut().toString(), "shortcut");
    QCOMPARE(a->isSeparator(), name.startsWith("mnuSeperator"));
}

// menu_keys_in_text_boxes presses the table's keys, so no key of the menus may be missing from it.
void TestMenus::every_menu_key_is_in_the_table() {
    QStringList keyed, in_table;
    for (QAction* a : f->mdi()->actions())
        if (!a->shortcut().isEmpty()) keyed << a->objectName();
    for (const MenuItem& i : kMenuItems)
        if (*i.key) in_table << i.name;
    keyed.sort();
    in_table.sort();
    QCOMPARE(keyed, in_table);
}

void TestMenus::menu_bar_order_and_hidden_popup() {
    QStringList titles, names;
    for (QAction* a : f->mdi()->menuBar()->actions()) {
        titles << a->text();
        names << a->menu()->objectName();
    }
    QCOMPARE(titles, (QStringList{"File", "New", "View", "Tools", "Help"}));
    QCOMPARE(names, (QStringList{"mnuFile", "mnuNew", "mnuView", "mnuTools", "mnuHelp"}));
    QCOMPARE(f->mdi()->mnuPopUp()->title(), QStringLiteral("Pop Up"));
    // Order inside a menu follows the table.
    QStringList file;
    for (QAction* a : f->mdi()->menu("mnuFile")->actions()) file << a->objectName();
    QCOMPARE(file, (QStringList{"mnuImportChecklist", "mnuExportChecklist", "mnuSeperator", "mnuPrint", "mnuSeperator2",
                                "mnuBackup", "mnuRestore", "mnuSeperator4", "mnuExit"}));
}

void TestMenus::toolbar_buttons_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("1") << 1 << "Back" << "Go Back to previous screen";
    QTest::newRow("2") << 2 << "Forward" << "Go Forward to the screen you came Back from";
    QTest::newRow("3") << 3 << "Delete" << "Delete Data";
    QTest::newRow("4") << 4 << "Edit" << "Edit Highlighted";
    QTest::newRow("5") << 5 << "Cancel" << "Cancel any non-Saved changes";
    QTest::newRow("6") << 6 << "Save" << "Save the Data on Screen";
    QTest::newRow("7") << 7 << "Up" << "UP One Item";
    QTest::newRow("8") << 8 << "Down" << "DOWN One Item";
}

void TestMenus::toolbar_buttons() {
    QFETCH(int, index);
    QAction* a = f->mdi()->toolbar_button(index);
    QVERIFY(a);
    QCOMPARE(f->mdi()->Toolbar1()->actions().indexOf(a), index - 1);
    QTEST(a->text(), "caption");
    QTEST(a->toolTip(), "tooltip");
}

void TestMenus::new_and_view_items_press_bar_buttons_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("screen");
    QTest::newRow("buy") << "mnuNewBuy" << 5 << 1;
    QTest::newRow("sell") << "mnuNewSell" << 6 << 1;
    QTest::newRow("other") << "mnuNewOther" << 7 << 1;
    QTest::newRow("file") << "mnuNewFile" << 9 << 9;
    QTest::newRow("web") << "mnuNewWeb" << 8 << 3;
    QTest::newRow("call notes") << "mnuCallNotes" << 10 << 11;
    QTest::newRow("checklist") << "mnuNewChecklist" << 4 << 8;
    QTest::newRow("summary") << "mnuSummary" << 0 << 0;
    QTest::newRow("stock of month") << "mnuStockOfMonth" << 2 << 6;
    QTest::newRow("checklists") << "mnuChecklists" << 3 << 7;
}

void TestMenus::new_and_view_items_press_bar_buttons() {
    QFETCH(QString, item);
    f->click_button(3);
    f->trigger(item);
    QTEST(f->bar()->highlighted_button(), "button");
    QTEST(f->c().current_screen, "screen");
    if (item == "mnuNewSell")
        QVERIFY(f->stand_in("AddEntry")->calls.contains("set_current_AddEntry_display(2)"));
}

void TestMenus::toolbar_delete_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("expected");
    QTest::newRow("list") << 0 << "entry delete";
    QTest::newRow("stock idea: nothing to delete") << 2 << "";
    QTest::newRow("checklists") << 3 << "checklist delete";
    QTest::newRow("new buy: dropped") << 5 << "cancel";
    QTest::newRow("new call notes: dropped") << 10 << "cancel";
}

void TestMenus::toolbar_delete() {
    QFETCH(int, button);
    QFETCH(QString, expected);
    f->click_button(button);
    const int screen = f->c().current_screen;
    auto* title = f->stand_in<StandInTitle>("Title");
    auto* list = f->stand_in("ShowChecklists");
    title->calls.clear();
    list->calls.clear();
    f->toolbar(3);
    QCOMPARE(title->calls.contains("verify_entry_delete_and_save"), expected == "entry delete");
    QCOMPARE(list->calls.contains("verify_delete_and_save"), expected == "checklist delete");
    if (expected == "cancel") {
        QCOMPARE(f->c().current_screen, 0);
    } else {
        QCOMPARE(f->c().current_screen, screen);
    }
}

void TestMenus::toolbar_edit_and_tips() {
    f->c().current_tip_index = 2;
    // Edit on the list with no highlighted row does nothing at all, not even the tips.
    f->c().entry_highlighted = false;
    f->toolbar(4);
    QCOMPARE(f->c().current_tip_index, 2);
    QCOMPARE(f->c().current_screen, 0);
    // Any other click moves the tips to the toolbar context.
    f->toolbar(6);
    const int toolbar_tip = f->c().current_tip_index;
    f->c().current_tip_index = 2;
    f->toolbar(5);
    QCOMPARE(f->c().current_tip_index, toolbar_tip);
    // Save on an editor runs its guard.
    f->click_button(5);
    f->type_into("AddEntry", "security_name_textbox");
    f->messages.answers.enqueue(kAnswerYes);
    f->toolbar(6);
    QCOMPARE(f->messages.questions.size(), 1);
    QCOMPARE(f->c().current_screen, 1);
}

void TestMenus::calculator() {
    f->shell_opener.startable = {"galculator"};
    f->trigger("mnuCalc");
    QCOMPARE(f->shell_opener.programs, (QStringList{"gnome-calculator", "kcalc", "galculator"}));
    QVERIFY(f->messages.boxes.isEmpty());
    f->shell_opener.startable.clear();
    f->shell_opener.programs.clear();
    f->trigger("mnuCalc");
    QCOMPARE(f->shell_opener.programs.size(), 5);
    QCOMPARE(f->messages.box_texts().size(), 1);
    QVERIFY(f->messages.box_texts()[0].startsWith("Error: Unable to Launch Windows Calculator. Error: "));
}

void TestMenus::help_and_sec_filings() {
    f->trigger("mnuContent");
    QCOMPARE(f->shell_opener.documents, QStringList{f->c().data_path("Quorbelix.chm")});

    f->c().current_entry.entry.symbol = "";
    f->trigger("mnuSEC");
    QCOMPARE(f->shell_opener.urls.size(), 1);
    QCOMPARE(f->shell_opener.urls[0].host(), QStringLiteral("www.sec.gov"));
    // The symbol is typed by the user; it must stay one query value.
    f->c().current_entry.entry.symbol = " A&B#1 ";
    f->trigger("mnuSEC");
    QCOMPARE(f->shell_opener.urls.size(), 2);
    const QUrl url = f->shell_opener.urls[1];
    QCOMPARE(url.path(), QStringLiteral("/cgi-bin/browse-edgar"));
    QVERIFY(url.fragment().isEmpty());
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue("CIK", QUrl::FullyDecoded), QStringLiteral("A&B#1"));
    QCOMPARE(query.queryItemValue("action"), QStringLiteral("getcompany"));
    QCOMPARE(query.queryItemValue("owner"), QStringLiteral("include"));
}

void TestMenus::backup() {
    // A cancelled picker ends silently.
    f->dialogs.next_folder.clear();
    f->trigger("mnuBackup");
    QCOMPARE(f->dialogs.calls,
             QStringList{"folder:1:Please Select or Create a Folder that will Contain your Backup Data Folder"});
    QVERIFY(f->messages.boxes.isEmpty());

    QTemporaryDir target;
    f->dialogs.next_folder = target.path();
    f->trigger("mnuBackup");
    QVERIFY(QFile::exists(target.path() + "/QB_BackupData/entries.dat"));
    QCOMPARE(f->messages.box_texts().last(),
             QStringLiteral("Information: Backup Data Folder 'QB_BackupData' Created for your data.\r\nData "
                            "Successfully Backed Up"));
    if (f->s().is_form_loaded("UserUpdate")) QVERIFY(!f->s().loaded_window("UserUpdate")->isVisible());

    // A link in the program folder is left out, and the box says so.
    QTemporaryDir elsewhere;
    QVERIFY(QFile::link(elsewhere.path(), f->path("Ln")));
    f->trigger("mnuBackup");
    QCOMPARE(f->messages.box_texts().last(),
             QStringLiteral("Information: Backup Data Folder 'QB_BackupData' Created for your data.\r\nData "
                            "Successfully Backed Up\r\n1 link or special file was left out and not copied; logs.txt "
                            "names it."));
}

void TestMenus::restore() {
    // Anything but Yes ends before the picker.
    f->trigger("mnuRestore");
    QCOMPARE(f->messages.questions.size(), 1);
    QCOMPARE(f->messages.styles[0], kStyleStop);
    QVERIFY(f->dialogs.calls.isEmpty());

    // Yes, then a cancelled picker: silent.
    f->messages.answers.enqueue(kAnswerYes);
    f->trigger("mnuRestore");
    QCOMPARE(f->dialogs.calls,
             QStringList{"folder:0:Please Select a folder named:QB_BackupData that contains the data to Restore from."});
    QVERIFY(f->messages.boxes.isEmpty());

    // A folder whose name differs in case is refused with the explanation.
    QTemporaryDir target;
    QDir(target.path()).mkdir("qb_backupdata");
    f->messages.answers.enqueue(kAnswerYes);
    f->dialogs.next_folder = target.path() + "/qb_backupdata";
    f->trigger("mnuRestore");
    QCOMPARE(f->messages.box_texts().size(), 1);
    QVERIFY(f->messages.box_texts()[0].startsWith(
        "Error: The Folder containing your backup data was created by Quorbelix, and is named: QB_BackupData\r\n"));

    // A real backup restores and returns to the list.
    f->messages.boxes.clear();
    f->dialogs.next_folder = target.path();
    f->trigger("mnuBackup");
    f->click_button(3);
    f->messages.boxes.clear();
    f->messages.answers.enqueue(kAnswerYes);
    f->dialogs.next_folder = target.path() + "/QB_BackupData";
    f->trigger("mnuRestore");
    // The backup holds no saved checklist, so the reload says so before the end.
    QCOMPARE(f->messages.box_texts().last(), QStringLiteral("Information: Restore Complete"));
    QCOMPARE(f->c().current_screen, 0);

    // Links in the backup folder are left out, and the box says how many.
    QTemporaryDir elsewhere;
    write_file(elsewhere.path() + "/secret.txt", "outside");
    QDir(target.path()).mkpath("QB_BackupData/Hx");
    QVERIFY(QFile::link(elsewhere.path() + "/secret.txt", target.path() + "/QB_BackupData/Hx/page.htm"));
    QVERIFY(QFile::link(elsewhere.path(), target.path() + "/QB_BackupData/Ln"));
    f->messages.answers.enqueue(kAnswerYes);
    f->trigger("mnuRestore");
    QCOMPARE(f->messages.box_texts().last(),
             QStringLiteral("Information: Restore Complete\r\n2 links or special files were left out and not copied; "
                            "logs.txt names them."));
}

void TestMenus::export_checklist() {
    // Only from the checklist screens.
    f->trigger("mnuExportChecklist");
    QCOMPARE(f->messages.box_texts(),
             QStringList{"Warning: Please go to the Checklists Screen and Highlight the Checklist to Export."});
    QVERIFY(f->dialogs.calls.isEmpty());
    // A new checklist in the editor must be saved first.
    f->messages.boxes.clear();
    f->click_button(4);
    f->trigger("mnuExportChecklist");
    QCOMPARE(f->messages.box_texts(), QStringList{"Warning: Please Save the Checklist before Exporting to file."});
    f->toolbar(5);

    // On the list: the dialog names the checklist; cancel is silent.
    f->messages.boxes.clear();
    f->click_button(3);
    f->c().current_checklist_index = 0;
    f->trigger("mnuExportChecklist");
    QCOMPARE(f->dialogs.calls, QStringList{"save:Export Checklist: " + f->c().Checklists[0].Name.left(20)});
    QVERIFY(f->messages.boxes.isEmpty());
    // A name without extension gets ".txt".
    f->dialogs.next_save = f->path("exported");
    f->trigger("mnuExportChecklist");
    QVERIFY(QFile::exists(f->path("exported.txt")));
    // An index outside the table is reported and reset.
    f->c().current_checklist_index = 9;
    f->trigger("mnuExportChecklist");
    QCOMPARE(f->messages.box_texts().last(), QStringLiteral("Error: Checklist NOT available for Exporting, Error index: 9"));
    QCOMPARE(f->c().current_checklist_index, 0);
}

void TestMenus::import_checklist() {
    // Refused on the editor and on an unsaved new item, before any dialog.
    f->click_button(4);
    f->trigger("mnuImportChecklist");
    QVERIFY(f->messages.box_texts().last().startsWith("Warning: Please Click on the Checklists button to view all"));
    f->toolbar(5);
    f->click_button(9);
    f->trigger("mnuImportChecklist");
    QCOMPARE(f->messages.box_texts().last(), QStringLiteral("Warning: Please Save your Data before Importing a Checklist."));
    QVERIFY(f->dialogs.calls.isEmpty());
    f->toolbar(5);

    // Cancel is silent.
    f->messages.boxes.clear();
    f->trigger("mnuImportChecklist");
    QCOMPARE(f->dialogs.calls, QStringList{"open:Import Checklist from file"});
    QVERIFY(f->messages.boxes.isEmpty());

    // A round trip through an export file adds a checklist that scores nothing yet.
    f->click_button(3);
    f->c().current_checklist_index = 0;
    f->dialogs.next_save = f->path("one.txt");
    f->trigger("mnuExportChecklist");
    f->click_button(0);
    f->dialogs.next_open = f->path("one.txt");
    auto live = [this] {
        int n = 0;
        for (const Checklist& k : std::as_const(f->c().Checklists)) n += k.Inuse == kTrue && k.deleted == 0;
        return n;
    };
    const int before = live();
    f->trigger("mnuImportChecklist");
    QCOMPARE(live(), before + 1);
    const Checklist& added = f->c().Checklists[f->c().current_checklist_index];
    QCOMPARE(added.Inuse, kTrue);
    QCOMPARE(added.ShowIt, int16_t(0));
    QCOMPARE(added.Name, f->c().Checklists[0].Name);
    // From the list it shows the checklist list.
    QCOMPARE(f->c().current_screen, 7);
    QCOMPARE(f->bar()->highlighted_button(), 3);

    // A file that is no export is refused.
    write_file(f->path("bad.txt"), "nothing here");
    f->dialogs.next_open = f->path("bad.txt");
    f->trigger("mnuImportChecklist");
    QVERIFY(f->messages.box_texts().contains("Error: Checklist Not Imported"));
}

void TestMenus::windows_from_the_tools_menu() {
    const char* rows[][2] = {{"mnuWeb", "Research"}, {"mnuChart", "Chart"},     {"mnuNews", "News"},
                             {"mnuQuotes", "Quotes"}, {"mnuCustom", "Custom"},  {"mnuTips", "Tips"},
                             {"mnuAbout", "Aboutbox"}, {"mnuReport", "Report"}, {"mnuPopChart", "Chart"}};
    for (const auto& r : rows) {
        f->trigger(r[0]);
        QVERIFY2(f->s().loaded_window(r[1]) && f->s().loaded_window(r[1])->isVisible(), r[0]);
    }
    QCOMPARE(f->s().loaded_window("Report")->windowModality(), Qt::ApplicationModal);
    // The report is a modal command: it first hides a visible tips window.
    f->trigger("mnuTips");
    f->trigger("mnuReport");
    QVERIFY(!f->s().loaded_window("Tips")->isVisible());
}

void TestMenus::about_box_and_wait_window() {
    f->trigger("mnuAbout");
    QWidget* about = f->s().loaded_window("Aboutbox");
    QCOMPARE(about->windowTitle(), QStringLiteral("About Quorbelix"));
    QCOMPARE(about->findChild<QLabel*>("version_label")->text(), QStringLiteral("Version: 4.03"));
    QTest::mouseClick(about->findChild<QPushButton*>("Close"), Qt::LeftButton);
    QVERIFY(!f->s().is_form_loaded("Aboutbox"));

    UserUpdate* wait = f->s().user_update();
    QCOMPARE(wait->Label1->text(), QStringLiteral("Please Wait..."));
    wait->set_message("Please Wait, we are Getting News for: ABC", wait_internet);
    wait->set_message("Please Wait. Web Page being Saved.", wait_save_web_page);
    QVERIFY(wait->isVisible());
    QVERIFY(wait->Picture1->isVisible());
    QVERIFY(!wait->Picture2->isVisible());
    QCOMPARE(wait->Label1->text(), QStringLiteral("Please Wait. Web Page being Saved."));
    QVERIFY(wait->windowFlags() & Qt::WindowStaysOnTopHint);
}

// Both come up centred over the frame, wherever it stands; a wait window that is up
// already stays where it is.
void TestMenus::about_box_and_wait_window_over_the_frame() {
    MDIMain* frame = f->mdi();
    auto centred_over_frame = [frame](QWidget* w) {
        const QRect outer = frame->frameGeometry();
        const QRect inner = w->frameGeometry();
        const QPoint off = inner.center() - outer.center();
        return outer.contains(inner) && std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
    };
    frame->move(230, 140);
    f->trigger("mnuAbout");
    QWidget* about = f->s().loaded_window("Aboutbox");
    QVERIFY(about->isVisible());
    QVERIFY2(centred_over_frame(about), qPrintable(QStringLiteral("%1,%2").arg(about->x()).arg(about->y())));

    frame->move(40, 20);
    UserUpdate* wait = f->s().user_update();
    wait->set_message("Please Wait. Web Page being Saved.", wait_save_web_page);
    QVERIFY(wait->isVisible());
    QVERIFY2(centred_over_frame(wait), qPrintable(QStringLiteral("%1,%2").arg(wait->x()).arg(wait->y())));
    wait->move(5, 5);
    wait->set_message("Please Wait...Backup In Progress.", wait_backup_restore);
    QCOMPARE(wait->pos(), QPoint(5, 5));
    // Shown again later, it comes up over the frame again.
    wait->hide();
    frame->move(120, 60);
    wait->set_message("Please Wait, we are Getting News for: ABC", wait_internet);
    QVERIFY(centred_over_frame(wait));
}

bool TestMenus::start_with_real_screens() {
    return f->start([](Shell& s) {
        register_journal_windows(s);
        register_checklists_windows(s);
    });
}

QWidget* TestMenus::focus_text_box(const QString& kind) {
    QWidget* box = nullptr;
    if (kind == "list row") {
        f->click_button(3);
        box = dynamic_cast<ShowChecklists&>(*f->s().window("ShowChecklists")).Title_textbox[0];
    } else if (kind == "line" || kind == "lines") {
        f->click_button(5);
        auto& editor = dynamic_cast<AddEntry&>(*f->s().window("AddEntry"));
        box = kind == "line" ? static_cast<QWidget*>(editor.security_name_textbox) : editor.Other_info_textbox;
    } else {
        f->trigger("mnuTips");
        Tips* tips = f->s().tips();
        box = kind == "tips line" ? static_cast<QWidget*>(tips->Context_textbox) : tips->tips_textbox;
    }
    if (!box->isVisible()) return nullptr;
    box->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(box->window())) return nullptr;
    box->setFocus(Qt::MouseFocusReason);
    return QApplication::focusWidget() == box ? box : nullptr;
}

void TestMenus::menu_keys_in_text_boxes_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("box");
    for (const MenuItem& i : kMenuItems)
        if (*i.key)
            for (const char* box : kTextBoxes) QTest::addRow("%s in %s", i.key, box) << i.name << i.key << box;
}

// The menus' keys work wherever the focus is, as the menus show them: the text boxes,
// where the focus nearly always is, keep none of them for themselves.
void TestMenus::menu_keys_in_text_boxes() {
    QFETCH(QString, item);
    QFETCH(QString, key);
    QFETCH(QString, box);
    QVERIFY(start_with_real_screens());
    QAction* a = f->mdi()->menu_item(item);
    QVERIFY2(a, qPrintable(item));

    QWidget* focus = focus_text_box(box);
    QVERIFY(focus);
    f->dialogs.calls.clear();
    QSignalSpy ran(a, &QAction::triggered);
    QTest::keySequence(focus, QKeySequence(key));
    QCOMPARE(ran.size(), 1);
    // The case that was missed: a checklist exported from its row of the list.
    if (item == "mnuExportChecklist" && box == "list row")
        QCOMPARE(f->dialogs.calls, QStringList{"save:Export Checklist: " + f->c().Checklists[0].Name.left(20)});
}

void TestMenus::text_boxes_keep_their_editing_keys_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("line") << "line";
    QTest::newRow("lines") << "lines";
}

// A key that edits text stays the text box's, even where a menu had it.
void TestMenus::text_boxes_keep_their_editing_keys() {
    QFETCH(QString, box);
    QVERIFY(start_with_real_screens());
    QList<QAction*> items;
    for (QKeySequence::StandardKey k : {QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::Undo}) {
        auto* a = new QAction(f->mdi());
        a->setShortcut(k);
        a->setShortcutContext(Qt::ApplicationShortcut);
        f->mdi()->addAction(a);
        items << a;
    }
    int ran = 0;
    for (QAction* a : items) connect(a, &QAction::triggered, this, [&ran] { ++ran; });
    QWidget* focus = focus_text_box(box);
    QVERIFY(focus);
    auto text = [focus] {
        if (auto* line = qobject_cast<QLineEdit*>(focus)) return line->text();
        return qobject_cast<QPlainTextEdit*>(focus)->toPlainText();
    };
    QTest::keyClicks(focus, "xyz");
    QCOMPARE(text(), QStringLiteral("xyz"));
    QTest::keySequence(focus, QKeySequence::SelectAll);
    QTest::keySequence(focus, QKeySequence::Delete);
    QCOMPARE(text(), QString());
    QTest::keySequence(focus, QKeySequence::Undo);
    QCOMPARE(text(), QStringLiteral("xyz"));
    QCOMPARE(ran, 0);
}

int main(int argc, char** argv) {
    XDisplay display;
    if (qEnvironmentVariableIsSet("QB_TEST_X_DISPLAY") && !display.start()) return 1;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMenus tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_menus.moc"
