// The transaction editor's fields driven through the command bar, its boxes and the
// toolbar: opening, validation and its question, saving, a failed save, the quote.
#include "addentry_fixture.h"
#include "core/codepage.h"
#include "core/ole_date.h"
#include "core/text_helpers.h"
#include "platform/window_helpers.h"
#include "shell/custom.h"
#include "support/full_type_list.h"
#include "support/growth.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

using namespace qb;
using namespace qb::test;

// Each slot builds its own EditorFixture, so no state passes from one test to the next; a slot
// ending in _data supplies the rows that the slot of the same name then runs once each.
class TestAddEntry : public QObject {
    Q_OBJECT
private slots:
    void new_transaction_opens_with_type_and_today_data();
    void new_transaction_opens_with_type_and_today();
    void validation_boundaries_data();
    void validation_boundaries();
    void validation_texts_are_gathered_in_order();
    void yes_stays_and_no_drops();
    void one_field_yellow_after_no_data();
    void one_field_yellow_after_no();
    void untouched_entry_saves_nothing();
    void save_lands_in_files_and_reopens_in_edit_mode();
    void unreadable_details_survive_an_edit();
    void unreadable_checklist_texts_told_once_per_opening_data();
    void unreadable_checklist_texts_told_once_per_opening();
    void date_with_time_of_day_saves_its_date();
    void failed_save_stays_on_the_editor();
    void price_box_keeps_digits_and_point();
    void get_quote();
    void escape_from_a_menu_keeps_the_field();
    void resize_keeps_floors();
    void enter_moves_along_the_fields_data();
    void enter_moves_along_the_fields();
    void user_types_follow_the_built_in_ones();
    void long_type_lists_are_replaced_in_the_time_of_their_length();
    void full_type_lists_drop_as_quick_as_they_are_measured();
    void saving_sets_last_custom_type_data();
    void saving_sets_last_custom_type();
    void colour_change_repaints_list_and_editor();
};

void TestAddEntry::new_transaction_opens_with_type_and_today_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("last_custom");
    QTest::addColumn<QString>("type");
    QTest::newRow("buy") << int(button_buy) << QString() << "Buy";
    QTest::newRow("sell") << int(button_sell) << QString() << "Sell";
    // With no custom type used yet, Other opens on Thinking, the first type of the list; once Hold
    // has been used, Other opens on Hold.
    QTest::newRow("other, none used yet") << int(button_other_transaction) << QString() << "Thinking";
    QTest::newRow("other after a hold") << int(button_other_transaction) << "Hold" << "Hold";
}

void TestAddEntry::new_transaction_opens_with_type_and_today() {
    QFETCH(int, button);
    QFETCH(QString, last_custom);
    QFETCH(QString, type);
    EditorFixture f;
    f.core().last_custom_trans_type = last_custom;
    f.press(button);
    AddEntry* e = f.editor();
    QVERIFY(e->isVisible());
    QCOMPARE(f.core().current_screen, int(screen_new_transaction));
    QCOMPARE(e->Combo1->currentText(), type);
    // The fixture's day is 3/14/2026: the date box shows it without leading zeros, and the entry
    // holds the same day.
    QCOMPARE(e->Date_textbox->text(), QString("3/14/2026"));
    QCOMPARE(date_from_ole(f.core().current_entry.entry.entry_date), QDate(2026, 3, 14));
    // Only the six built-in types are listed, because the fixture holds no user types.
    QCOMPARE(e->Combo1->count(), 6);
    QVERIFY(e->security_name_textbox->hasFocus());
    // Yellow marks the field that holds the focus, which the Enter test checks field by field.
    QCOMPARE(e->security_name_textbox->palette().color(QPalette::Base), QColor(255, 255, 0));
    // Defaults filled in on opening do not count as a change.
    QVERIFY(!e->is_modified());
    // The example checklist scores new entries: it is block 0 and its rows are drawn.
    QVERIFY(e->Avail_checklist[0]->isVisible());
    QVERIFY(e->Avail_checklist[0]->font().bold());
    QCOMPARE(e->listname->text(), QString("Dunmarrow Keep Focus"));
    QVERIFY(e->Text1[0]->isVisible());
}

void TestAddEntry::validation_boundaries_data() {
    QTest::addColumn<int>("name_length");
    QTest::addColumn<int>("symbol_length");
    QTest::addColumn<int>("details_length");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("failure");  // "" when the entry is valid
    // A name alone may have 40 letters, but a name and a symbol together must have fewer than 33:
    // 27+6 passes, while 28+6 fails.
    const QString too_long = "Security name + symbol is too long. Total number of letters must be less than 33";
    QTest::newRow("name 40 alone") << 40 << 0 << 0 << "1" << QString();
    QTest::newRow("name 41 alone") << 41 << 0 << 0 << "1" << too_long;
    QTest::newRow("name+symbol 33") << 27 << 6 << 0 << "1" << QString();
    QTest::newRow("name+symbol 34") << 28 << 6 << 0 << "1" << too_long;
    QTest::newRow("details 30000") << 5 << 0 << 30000 << "1" << QString();
    QTest::newRow("details 30001") << 5 << 0 << 30001 << "1" << "Additional Details field is too long. ";
    QTest::newRow("empty price") << 5 << 0 << 0 << "" << QString();
    // This is the largest Currency: the 64-bit maximum, 9223372036854775807, counted in
    // ten-thousandths of a unit.
    QTest::newRow("largest price") << 5 << 0 << 0 << "922337203685477.5807" << QString();
    // One more in the whole part than the largest value no longer fits.
    QTest::newRow("price over Currency") << 5 << 0 << 0 << "922337203685478" << "Price is too large. ";
    QTest::newRow("price of 30 digits") << 5 << 0 << 0 << QString(30, u'9') << "Price is too large. ";
}

void TestAddEntry::validation_boundaries() {
    QFETCH(int, name_length);
    QFETCH(int, symbol_length);
    QFETCH(int, details_length);
    QFETCH(QString, price);
    QFETCH(QString, failure);
    EditorFixture f;
    f.press(button_buy);
    AddEntry* e = f.editor();
    f.type(e->security_name_textbox, QString(name_length, u'N'));
    f.type(e->symbol_textbox, QString(symbol_length, u'S'));
    e->Other_info_textbox->setPlainText(QString(details_length, u'd'));
    f.type(e->security_price_textbox, price);
    // A Yes is queued in case the question comes; the valid rows then check that no question was
    // asked at all.
    f.fx.messages.answers.enqueue(kAnswerYes);
    f.save();
    if (failure.isEmpty()) {
        QCOMPARE(f.fx.messages.questions.size(), 0);
        QCOMPARE(f.core().current_screen, int(screen_edit_transaction));
        QCOMPARE(f.core().SummaryData[f.core().current_entry.index].security, QString(name_length, u'N'));
        // Both sides go through the same formatting, so the stored price is compared with the
        // typed text as that text parses.
        if (!price.isEmpty()) QCOMPARE(format_price_text(f.core().current_entry.entry.price), format_price_text(*currency_from_text(price)));
    } else {
        QCOMPARE(f.fx.messages.questions.size(), 1);
        // The message is a fixed head, then the failure texts, then the question after CR LF.
        QCOMPARE(f.fx.messages.questions[0].second,
                 "Entry not Valid. Data NOT Saved. " + failure + "\r\nWould you like to Correct this data?");
        QCOMPARE(f.fx.messages.styles[0], kStyleStop);
        // A failed validation writes nothing, not even the placeholder record that a first save
        // adds.
        QCOMPARE(f.entries_records(), 0);
    }
}

void TestAddEntry::validation_texts_are_gathered_in_order() {
    EditorFixture f;
    f.press(button_buy);
    AddEntry* e = f.editor();
    e->Other_info_textbox->setPlainText(QString(30001, u'x'));
    // A name of blanks only counts as a blank name.
    f.type(e->security_name_textbox, "   ");
    e->Date_textbox->clear();
    f.type(e->Date_textbox, "13/45/2026");
    // Text6[1] is the comment of the second checklist row, so the message numbers it 2; the two
    // blanks before the 2 belong to the text.
    e->Text6[1]->setPlainText(QString(3001, u'c'));
    f.fx.messages.answers.enqueue(kAnswerYes);
    f.save();
    QCOMPARE(f.fx.messages.questions.size(), 1);
    // The texts follow the validation's own order (details, checklist comment, name, date), not
    // the order in which the fields were filled.
    QCOMPARE(f.fx.messages.questions[0].second,
             QString("Entry not Valid. Data NOT Saved. Additional Details field is too long. Your Checklist Comment:  2 "
                     "is too long. Security Name is Blank. Date is Invalid. \r\nWould you like to Correct this data?"));
}

void TestAddEntry::yes_stays_and_no_drops() {
    EditorFixture f;
    f.press(button_buy);
    AddEntry* e = f.editor();
    f.type(e->symbol_textbox, "ZZ");  // no name: invalid
    const CurrentEntry before = f.core().current_entry;

    f.fx.messages.answers.enqueue(kAnswerYes);
    // Leaving for the summary asks the question; Yes means "correct the data", so the editor stays
    // open with its text and is still marked modified.
    f.press(button_summary);
    QCOMPARE(f.core().current_screen, int(screen_new_transaction));
    QVERIFY(e->isVisible());
    QCOMPARE(e->symbol_textbox->text(), QString("ZZ"));
    QVERIFY(e->is_modified());

    f.fx.messages.answers.enqueue(kAnswerNo);
    // No throws the typed entry away: the current entry goes back to its state before typing, and
    // nothing is written.
    f.press(button_summary);
    QCOMPARE(f.fx.messages.questions.size(), 2);
    QCOMPARE(f.core().current_screen, int(screen_summary));
    QVERIFY(!e->isVisible());
    QVERIFY(!e->is_modified());
    QCOMPARE(f.core().current_entry.entry.symbol, before.entry.symbol);
    QCOMPARE(f.entries_records(), 0);
}

void TestAddEntry::one_field_yellow_after_no_data() {
    QTest::addColumn<QString>("left_from");
    QTest::addColumn<int>("back_by");
    QTest::newRow("symbol, back by Buy") << "symbol_textbox" << int(button_buy);
    QTest::newRow("date, back by Details") << "Date_textbox" << int(button_details);
}

// The question stands in front of the main window, so the field the editor is left from
// loses its focus without an event; going back to the editor shows one yellow field only.
void TestAddEntry::one_field_yellow_after_no() {
    QFETCH(QString, left_from);
    QFETCH(int, back_by);
    EditorFixture f;
    f.type_valid_buy();
    f.save();
    f.press(button_summary);
    f.press(button_buy);
    AddEntry* e = f.editor();
    auto* field = e->findChild<QLineEdit*>(left_from);
    // Selecting all first makes the typing replace what the field holds instead of adding to it.
    field->selectAll();
    f.type(field, "ZZ");  // no name, or no date: invalid
    QCOMPARE(field->palette().color(QPalette::Base), QColor(255, 255, 0));

    QWidget question;
    question.resize(100, 50);
    question.show();
    QApplication::setActiveWindow(&question);
    f.fx.messages.answers.enqueue(kAnswerNo);
    f.press(button_summary);
    QCOMPARE(f.core().current_screen, int(screen_summary));
    question.hide();
    // The main window is made active again before going back, so the focus can return to the
    // editor.
    QApplication::setActiveWindow(f.mdi);

    f.press(back_by);
    QVERIFY(e->isVisible());
    QList<QWidget*> yellow;
    // Every field is checked, so a field left yellow from before the question would show up as a
    // second entry in the list.
    for (QWidget* w : std::initializer_list<QWidget*>{e->Combo1, e->security_name_textbox, e->symbol_textbox,
                                                      e->security_price_textbox, e->Date_textbox, e->Other_info_textbox})
        if (w->palette().color(QPalette::Base) == QColor(255, 255, 0)) yellow << w;
    QCOMPARE(yellow, QList<QWidget*>{e->security_name_textbox});
    QVERIFY(e->security_name_textbox->hasFocus());
}

void TestAddEntry::untouched_entry_saves_nothing() {
    EditorFixture f;
    f.type_valid_buy();
    f.save();
    QCOMPARE(f.entries_records(), 2);  // the placeholder record and the entry
    // Stored data that would now fail validation: a name too long for a symbol.
    Core& c = f.core();
    // The list row and the current entry both get the long name, and save_entry writes it, so the
    // stored entry would now fail the editor's checks.
    c.SummaryData[c.current_entry.index].security = QString(40, u'L');
    c.current_entry.entry.security = QString(40, u'L');
    QVERIFY(c.save_entry());
    // Opening and leaving without a change must neither ask the question nor rewrite the file;
    // these bytes are compared at the end.
    const QByteArray stored = read_file(f.fx.path("entries.dat"));

    f.press(button_summary);
    f.press(button_details);
    QCOMPARE(c.current_screen, int(screen_edit_transaction));
    QCOMPARE(f.editor()->security_name_textbox->text(), QString(40, u'L'));
    QVERIFY(!f.editor()->is_modified());
    f.press(button_summary);
    QCOMPARE(c.current_screen, int(screen_summary));
    QCOMPARE(f.fx.messages.questions.size(), 0);
    QCOMPARE(read_file(f.fx.path("entries.dat")), stored);
}

void TestAddEntry::save_lands_in_files_and_reopens_in_edit_mode() {
    EditorFixture f;
    f.type_valid_buy();
    AddEntry* e = f.editor();
    f.type(e->Other_info_textbox, "Cheap");
    // Enter inside the details box makes a line break instead of moving on; it is stored as CR LF
    // and shown back as a plain line end.
    QTest::keyClick(e->Other_info_textbox, Qt::Key_Return);
    QTest::keyClicks(e->Other_info_textbox, "and growing");
    // Row 0 is clicked once and row 1 twice; after reopening, row 0 reads yes, row 1 no and row 2
    // none, so each click steps the answer on.
    QTest::mouseClick(e->Check1[0], Qt::LeftButton);
    f.type(e->Text6[0], "patient");
    QTest::mouseClick(e->Check1[1], Qt::LeftButton);
    QTest::mouseClick(e->Check1[1], Qt::LeftButton);
    f.save();
    Core& c = f.core();
    // The save shows no box at all.
    QCOMPARE(f.fx.messages.box_texts().join("|"), QString());
    QCOMPARE(c.current_screen, int(screen_edit_transaction));
    QCOMPARE(c.current_entry.mode, int(mode_edit));
    QVERIFY(e->isVisible());
    QVERIFY(!e->is_modified());
    QCOMPARE(f.entries_records(), 2);
    QString completion;
    // The saved name is now offered as a completion for a typed A.
    QVERIFY(c.find_completion('A', completion, QString()));
    QCOMPARE(completion, QString("Acme Corp"));

    // A second save overwrites the same entry.
    e->security_price_textbox->clear();
    f.type(e->security_price_textbox, "13");
    f.save();
    // There are still two records: the second save overwrote the entry in place.
    QCOMPARE(f.entries_records(), 2);
    QVERIFY(QFileInfo(f.fx.path("VarData.dat")).size() > 0);

    // A new Core on the same folder reads the entry back from the files alone.
    f.restart();
    Core& c2 = f.core();
    int32_t found = -1;
    for (int32_t i = 0; i <= c2.maxSummarydata_index(); ++i)
        if (c2.SummaryData[i].is_live()) found = i;
    QVERIFY(found >= 0);
    const SummaryEntry& s = c2.SummaryData[found];
    QCOMPARE(s.security, QString("Acme Corp"));
    QCOMPARE(s.symbol, QString("ACME"));
    QCOMPARE(s.transaction, QString("Buy"));
    // Currency keeps four decimals, so a price of 13 is 130000.
    QCOMPARE(s.price, Currency(130000));
    QCOMPARE(date_from_ole(s.entry_date), QDate(2026, 3, 14));
    // The stored checklist name may carry blanks, so it is trimmed before the comparison.
    QCOMPARE(trim_blanks(s.checklist[0].name), QString("Dunmarrow Keep Focus"));

    // Back on the list, the entry opens in the editor with everything it had.
    f.press(button_summary);
    // This selects the last row of the list, the one the details button then opens.
    f.title()->setfocus_to_last_entry();
    f.press(button_details);
    AddEntry* e2 = f.editor();
    QCOMPARE(c2.current_screen, int(screen_edit_transaction));
    QCOMPARE(e2->security_name_textbox->text(), QString("Acme Corp"));
    // Prices are shown with two decimals.
    QCOMPARE(e2->security_price_textbox->text(), QString("13.00"));
    QCOMPARE(e2->Date_textbox->text(), QString("3/14/2026"));
    QCOMPARE(e2->Other_info_textbox->toPlainText(), QString("Cheap\nand growing"));
    QCOMPARE(c2.current_entry.entry.other.text, QString("Cheap\r\nand growing"));
    QCOMPARE(e2->row_answer(0), int16_t(answer_yes));
    QCOMPARE(e2->row_answer(1), int16_t(answer_no));
    QCOMPARE(e2->row_answer(2), int16_t(answer_none));
    QCOMPARE(e2->Text6[0]->toPlainText(), QString("patient"));
    QVERIFY(!e2->is_modified());
}

void TestAddEntry::unreadable_details_survive_an_edit() {
    EditorFixture f;
    f.type_valid_buy();
    f.type(f.editor()->Other_info_textbox, "Stored reasons");
    f.save();
    QCOMPARE(f.entries_records(), 2);
    // The text store goes missing: the entry opens without its details and says so.
    const QByteArray store = read_file(f.fx.path("VarData.dat"));
    QVERIFY(QFile::remove(f.fx.path("VarData.dat")));
    f.restart();
    f.press(button_summary);
    f.title()->setfocus_to_last_entry();
    f.press(button_details);
    AddEntry* e = f.editor();
    QVERIFY(f.fx.messages.box_texts().contains("Error: Unable to Read OTHER Data File: Index: 1"));
    QCOMPARE(e->Other_info_textbox->toPlainText(), QString());
    // The user changes the price and saves; the stored details must not be dropped.
    e->security_price_textbox->clear();
    f.type(e->security_price_textbox, "14");
    f.save();
    // With the old store back, the edited entry must read its first details again, which shows the
    // save kept its reference to them.
    write_file(f.fx.path("VarData.dat"), store);
    f.restart();
    Core& c = f.core();
    int32_t found = -1;
    for (int32_t i = 0; i <= c.maxSummarydata_index(); ++i)
        if (c.SummaryData[i].is_live()) found = i;
    QVERIFY(found >= 0);
    QCOMPARE(c.SummaryData[found].price, Currency(140000));
    QVERIFY(c.load_entry(found));
    QCOMPARE(c.current_entry.entry.other.text, QString("Stored reasons"));
}

void TestAddEntry::unreadable_checklist_texts_told_once_per_opening_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("from");  // the entry open before Up or Down
    QTest::addColumn<QString>("lost");  // the entry whose text cannot be read
    // Four ways open the selected row; in each of them Beta is the lost entry.
    for (const char* way : {"details button", "toolbar Edit", "F4", "double-click"})
        QTest::newRow(way) << way << QString() << "Beta";
    // Down from Alpha and Up from Gamma reach Beta; Down from Gamma, the last entry, stays on
    // Gamma, so the first opening of Gamma already tells once.
    QTest::newRow("Down") << "Down" << "Alpha" << "Beta";
    QTest::newRow("Up") << "Up" << "Gamma" << "Beta";
    QTest::newRow("Down from the last") << "Down" << "Gamma" << "Gamma";
}

void TestAddEntry::unreadable_checklist_texts_told_once_per_opening() {
    QFETCH(QString, way);
    QFETCH(QString, from);
    QFETCH(QString, lost);
    // A checklist named Rules with two items, so that the saved entries carry checklist texts.
    EditorFixture f({{"Rules", {"Be patient", "Read the 10Q"}}});
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        f.type_valid_buy(name);
        f.save();
    }
    Core& c = f.core();
    // The entry's first checklist text points past the end of the text store.
    for (int32_t i = 0; i <= c.maxSummarydata_index(); ++i)
        if (c.SummaryData[i].security == lost) c.SummaryData[i].checklist[0].Item[0].text_index = 9999;
    f.press(button_summary);
    Title* t = f.title();
    // This finds the list box that shows a name, and falls back to the first row when no box shows
    // it.
    auto row = [t](const QString& name) {
        for (QLineEdit* box : t->Security_Entry_Display_text)
            if (box->text() == name) return box;
        return t->Security_Entry_Display_text[0];
    };
    const QString told = QStringLiteral("Some checklist texts of this entry could not be read");
    // Up and Down move from an entry that is already open, so that entry is opened first by
    // double-click; that first opening tells only when it is the lost entry.
    if (!from.isEmpty()) {
        QTest::mouseDClick(row(from), Qt::LeftButton);
        QCOMPARE(f.fx.messages.box_texts().filter(told).size(), from == lost ? 1 : 0);
    } else if (way != "double-click") {
        // The other ways open the selected row, so the lost entry is clicked to select it; a
        // double-click selects and opens in one step.
        QTest::mouseClick(row(lost), Qt::LeftButton);
    }
    // Earlier boxes are cleared so that only the opening below is counted.
    f.fx.messages.boxes.clear();
    // In the fixture's toolbar, button 4 is Edit, 7 is Up and 8 is Down.
    if (way == "details button")
        f.press(button_details);
    else if (way == "toolbar Edit")
        f.mdi->toolbar_button(4)->trigger();
    else if (way == "F4")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    else if (way == "double-click")
        QTest::mouseDClick(row(lost), Qt::LeftButton);
    else
        f.mdi->toolbar_button(way == "Down" ? 8 : 7)->trigger();
    QCOMPARE(c.current_screen, int(screen_edit_transaction));
    QCOMPARE(f.editor()->security_name_textbox->text(), lost);
    // One opening tells it exactly once.
    QCOMPARE(f.fx.messages.box_texts().filter(told).size(), 1);

    // A later opening tells it again, once.
    f.press(button_summary);
    f.fx.messages.boxes.clear();
    QTest::mouseDClick(row(lost), Qt::LeftButton);
    QCOMPARE(f.fx.messages.box_texts().filter(told).size(), 1);
}

void TestAddEntry::date_with_time_of_day_saves_its_date() {
    EditorFixture f;
    f.type_valid_buy();
    f.save();
    Core& c = f.core();
    // Entries written elsewhere may carry a time of day in their date.
    c.current_entry.entry.entry_date = ole_from_datetime(QDateTime(QDate(2024, 5, 6), QTime(12, 0)));
    QVERIFY(c.save_entry());
    f.press(button_summary);
    f.title()->setfocus_to_last_entry();
    f.press(button_details);
    AddEntry* e = f.editor();
    // A date with a time of day shows that time in 12-hour form.
    QCOMPARE(e->Date_textbox->text(), QString("5/6/2024 12:00:00 PM"));
    // Changing the price and leaving saves the entry with its day only: the time is dropped, and
    // no question is asked about the shown date.
    e->security_price_textbox->clear();
    f.type(e->security_price_textbox, "9");
    const int32_t index = c.current_entry.index;
    f.press(button_summary);
    QCOMPARE(f.fx.messages.questions.size(), 0);
    QCOMPARE(c.current_screen, int(screen_summary));
    QCOMPARE(c.SummaryData[index].entry_date, ole_from_date(QDate(2024, 5, 6)));
    QCOMPARE(c.SummaryData[index].price, Currency(90000));
}

void TestAddEntry::failed_save_stays_on_the_editor() {
    EditorFixture f;
    // VarData.dat cannot be opened while a folder holds its name.
    QFile::remove(f.fx.path("VarData.dat"));
    QVERIFY(QDir(f.fx.dir.path()).mkdir("VarData.dat"));
    f.type_valid_buy();
    AddEntry* e = f.editor();
    f.save();
    Core& c = f.core();
    QVERIFY(!f.fx.messages.boxes.isEmpty());
    // The error is the last box shown.
    QVERIFY(f.fx.messages.box_texts().last().startsWith("Error: "));
    QCOMPARE(c.current_screen, int(screen_new_transaction));
    // The entry is still new: nothing was saved, so the editor keeps its mode.
    QCOMPARE(c.current_entry.mode, int(mode_new));
    QVERIFY(e->is_modified());
    // Nothing lands in entries.dat either.
    QCOMPARE(f.entries_records(), 0);

    // Leaving is refused as well, so the typed entry is not lost.
    f.press(button_summary);
    QCOMPARE(c.current_screen, int(screen_new_transaction));
    QVERIFY(e->isVisible());

    // Once the folder is gone, the same typed entry saves and the editor moves to edit mode.
    QVERIFY(QDir(f.fx.dir.path()).rmdir("VarData.dat"));
    f.save();
    QCOMPARE(c.current_screen, int(screen_edit_transaction));
    QCOMPARE(c.current_entry.entry.file_idx, 2);
    QCOMPARE(f.entries_records(), 2);
}

void TestAddEntry::price_box_keeps_digits_and_point() {
    EditorFixture f;
    f.press(button_buy);
    AddEntry* e = f.editor();
    // The dollar sign, the thousands comma, the letters and the minus are dropped as they are
    // typed; only digits and the point stay.
    f.type(e->security_price_textbox, "$1,234.5x-");
    QCOMPARE(e->security_price_textbox->text(), QString("1234.5"));
    // Even the filtered typing counts as a change.
    QVERIFY(e->is_modified());
}

void TestAddEntry::get_quote() {
    EditorFixture f;
    f.press(button_buy);
    AddEntry* e = f.editor();
    // An empty symbol fetches nothing.
    QTest::mouseClick(e->quote, Qt::LeftButton);
    QCOMPARE(f.fx.http.requests.size(), 0);
    // With no symbol, the focus moves to the symbol box instead of a request being made.
    QVERIFY(e->symbol_textbox->hasFocus());

    f.type(e->symbol_textbox, "ACME");
    // The reply is one CSV line holding the symbol, the price, the date, the time, the change and
    // one more field.
    f.fx.http.replies.enqueue(QByteArray("\"ACME\",5.25,\"3/14/2026\",\"4:00pm\",-0.50,4.00\r\n"));
    QTest::mouseClick(e->quote, Qt::LeftButton);
    // The label shows the price and the change two blanks apart; a negative change turns it red.
    QCOMPARE(e->quote_label->text(), QString("5.25  -0.50"));
    QCOMPARE(e->quote_label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The empty price box takes the quoted price.
    QCOMPARE(e->security_price_textbox->text(), QString("5.25"));

    // A typed price stays; a reply without the symbol shows N/A.
    f.fx.http.replies.enqueue(QByteArray("\"OTHER\",1.00,\"3/14/2026\",\"4:00pm\",+0.10,4.00\r\n"));
    QTest::mouseClick(e->quote, Qt::LeftButton);
    QCOMPARE(e->quote_label->text(), QString("Quote N/A"));
    // The price box keeps 5.25 from before, because a quote fills the box only when it is empty.
    QCOMPARE(e->security_price_textbox->text(), QString("5.25"));
}

void TestAddEntry::escape_from_a_menu_keeps_the_field() {
    EditorFixture f;
    // A saved Acme Corp entry gives the name a symbol to look up later.
    f.type_valid_buy("Acme Corp");
    f.save();
    f.press(button_buy);
    AddEntry* e = f.editor();
    f.type(e->security_name_textbox, "Acme Corp");
    const QColor yellow(255, 255, 0);
    QMenuBar* bar = f.mdi->menuBar();
    // This clicks the File menu's title on the bar to open its popup.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(f.mdi->menu("mnuFile")->menuAction()).center());
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), bar);
    // The menu bar holding the focus is no move to another field: no look-up, still yellow.
    QCOMPARE(e->security_name_textbox->palette().color(QPalette::Base), yellow);
    QCOMPARE(e->symbol_textbox->text(), QString());
    // A second Escape leaves the menu bar and gives the focus back to the name field.
    QTest::keyClick(bar, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), e->security_name_textbox);
    QCOMPARE(e->security_name_textbox->palette().color(QPalette::Base), yellow);
    QCOMPARE(e->symbol_textbox->text(), QString());
    // Leaving the field for the next one brings the symbol used before.
    QTest::keyClick(e->security_name_textbox, Qt::Key_Return);
    QVERIFY(e->symbol_textbox->hasFocus());
    QCOMPARE(e->symbol_textbox->text(), QString("ACME"));
    // Moving on clears the yellow from the name field.
    QCOMPARE(e->security_name_textbox->palette().color(QPalette::Base), QColor(255, 255, 255));
}

void TestAddEntry::resize_keeps_floors() {
    EditorFixture f;
    f.press(button_buy);
    AddEntry* e = f.editor();
    const QSize client = f.mdi->size();  // the frame's inner size at its design size
    // This is far below the design size, so every floor applies.
    f.mdi->resize(200, 150);
    e->handle_resize();
    // The floors are in twips converted to pixels: the scroll bar is 5895 high, the details box
    // 1000, the checklists label sits below it at 2520 + 1000, and the first selector at 4320.
    QCOMPARE(e->VScroll1->height(), twips_to_px(5895));
    QCOMPARE(e->Other_info_textbox->height(), twips_to_px(1000));
    QCOMPARE(e->Label_Checklists_Available->y(), twips_to_px(2520 + 1000));
    QCOMPARE(e->Avail_checklist[0]->y(), twips_to_px(4320));

    // A taller, wider window moves the selector buttons down and widens the item texts.
    f.mdi->resize(client.width() + 150, client.height() + 90);
    e->handle_resize();
    QCOMPARE(e->Avail_checklist[0]->y(), twips_to_px(4320 + 1350));
    QCOMPARE(e->item_text_width, int16_t(3615 + 2250));
    // After widening, the comment boxes still sit to the right of the item texts.
    QVERIFY(e->Text6[0]->x() > e->Text1[0]->x() + e->Text1[0]->width());
}

void TestAddEntry::enter_moves_along_the_fields_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("type to name") << "Combo1" << "security_name_textbox";
    QTest::newRow("name to symbol") << "security_name_textbox" << "symbol_textbox";
    // Enter skips the quote button between the symbol and the price.
    QTest::newRow("symbol to price, past the button") << "symbol_textbox" << "security_price_textbox";
    QTest::newRow("price to date") << "security_price_textbox" << "Date_textbox";
    QTest::newRow("date to details") << "Date_textbox" << "Other_info_textbox";
    // The details box takes Enter as a line break, so the focus stays there.
    QTest::newRow("details keep it") << "Other_info_textbox" << "Other_info_textbox";
}

void TestAddEntry::enter_moves_along_the_fields() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    EditorFixture f;
    f.press(button_buy);
    AddEntry* e = f.editor();
    auto* field = e->findChild<QWidget*>(from);
    QVERIFY(field);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    QCOMPARE(QApplication::focusWidget()->palette().color(QPalette::Base), QColor(255, 255, 0));
    // The field that is left loses its yellow.
    if (from != to) QCOMPARE(field->palette().color(QPalette::Base), QColor(255, 255, 255));
}

void TestAddEntry::user_types_follow_the_built_in_ones() {
    EditorFixture f;
    f.core().trans_type = QStringList{"Watch", "Trim"};
    f.press(button_other_transaction);
    AddEntry* e = f.editor();
    QStringList shown;
    for (int i = 0; i < e->Combo1->count(); ++i) shown << e->Combo1->itemText(i);
    // The six built-in types come first in a fixed order, then the user types as they were given.
    QCOMPARE(shown, QStringList({"Thinking", "Buy", "Sell", "Hold", "Short", "Cover Short", "Watch", "Trim"}));
    // Changed types replace the user's part of the list only.
    f.core().trans_type = QStringList{"Add more"};
    e->update_transaction_types();
    // The count is the six built-in types plus the one new user type.
    QCOMPARE(e->Combo1->count(), 7);
    QCOMPARE(e->Combo1->itemText(5), QString("Cover Short"));
    QCOMPARE(e->Combo1->itemText(6), QString("Add more"));
}

// The user's part of the list is replaced in about sixteen times what a sixteenth of it
// takes. Taken one by one from the front of the rest, it was moved up once for each type:
// the 150,000 types pref.dat holds held Activate Changes for seconds while the editor was open.
void TestAddEntry::long_type_lists_are_replaced_in_the_time_of_their_length() {
    EditorFixture f;
    f.press(button_other_transaction);
    AddEntry* e = f.editor();
    QStringList large;
    // There are 2^17 = 131072 types, and the small list is a sixteenth of them, 8192.
    for (int i = 0; i < (1 << 17); ++i) large << QStringLiteral("T%1").arg(i);
    const QStringList small = large.mid(0, large.size() / 16);
    const Growth g = measure_growth(
        [&](bool is_large) {
            // Each replacement is followed by an empty list, so every run starts from the six
            // built-in items.
            for (const QStringList& types : {is_large ? large : small, QStringList()}) {
                f.core().trans_type = types;
                e->update_transaction_types();
                QCOMPARE(e->Combo1->count(), 6 + types.size());
            }
        },
        3);
    f.core().trans_type = large;
    e->update_transaction_types();
    QCOMPARE(e->Combo1->itemText(5), QString("Cover Short"));
    QCOMPARE(e->Combo1->itemText(6), large.first());
    QCOMPARE(e->Combo1->itemText(e->Combo1->count() - 1), large.last());
    // Sixteen times the types should take about sixteen times as long; work that grew with the
    // square would come near 256.
    QVERIFY2(g.ratio() < 32, qPrintable(g.text()));
}

namespace {

// The delegate of a list's items, counting the items it is asked to size.
struct SizeCounter : QAbstractItemDelegate {
    // It forwards painting and sizing to the list's own delegate and counts only the size
    // requests.
    explicit SizeCounter(QAbstractItemDelegate* own) : own(own) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override { own->paint(p, o, i); }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        ++asked;
        return own->sizeHint(o, i);
    }
    QAbstractItemDelegate* own;
    // The counter is mutable because sizeHint is const.
    mutable int asked = 0;
};

} // namespace

// As many types as pref.dat holds: the list drops in about the time its texts take to
// measure once each, which it does to be as wide as its widest, and sizes one of its items
// for all. It sized each item, twice, and took 1.7 to 2 times as long.
void TestAddEntry::full_type_lists_drop_as_quick_as_they_are_measured() {
    EditorFixture f;
    f.core().trans_type = full_type_list();
    f.press(button_other_transaction);
    QComboBox* list = f.editor()->Combo1;
    QCOMPARE(list->count(), 6 + f.core().trans_type.size());
    const auto drop = [list] {
        list->showPopup();
        // Grabbing the popup paints it, so item sizes are asked for as they would be on screen.
        list->view()->window()->grab();
        list->hidePopup();
    };
    // The counting delegate is in place for one drop only, and the list's own delegate is put
    // back, so the timing below does not pay for the counter.
    SizeCounter counter(list->view()->itemDelegate());
    list->view()->setItemDelegate(&counter);
    drop();
    list->view()->setItemDelegate(counter.own);
    // A handful of sizes at most, not one per type.
    QCOMPARE_LT(counter.asked, 10);

    const QFontMetrics metrics = list->fontMetrics();
    const Growth g = measure_growth(
        [&](bool dropped) {
            // The other arm measures every text once, the cost the drop is held to.
            if (dropped) return drop();
            int widest = 0;
            for (int i = 0; i < list->count(); ++i)
                widest = std::max(widest, metrics.horizontalAdvance(list->itemText(i)));
            QVERIFY(widest > 0);
        },
        // The list is laid out anew, as after Activate Changes.
        3, [&](bool) { f.editor()->update_transaction_types(); });
    // A drop must take less than 1.6 times one measuring pass.
    QVERIFY2(g.ratio() < 1.6, qPrintable(g.text()));
}

void TestAddEntry::saving_sets_last_custom_type_data() {
    QTest::addColumn<int>("steps");  // Down presses in the type list from "Buy"
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("last");
    QTest::newRow("hold sets it") << 2 << "Hold" << "Hold";
    // Buy and Sell leave the last custom type as it was, here Short.
    QTest::newRow("buy keeps it") << 0 << "Buy" << "Short";
    QTest::newRow("sell keeps it") << 1 << "Sell" << "Short";
    QTest::newRow("cover short sets it") << 4 << "Cover Short" << "Cover Short";
    // Five Downs from Buy pass Sell, Hold, Short and Cover Short, and stop on the user type Watch.
    QTest::newRow("a user type sets it") << 5 << "Watch" << "Watch";
}

void TestAddEntry::saving_sets_last_custom_type() {
    QFETCH(int, steps);
    QFETCH(QString, saved);
    QFETCH(QString, last);
    EditorFixture f;
    Core& c = f.core();
    c.trans_type = QStringList{"Watch"};
    c.last_custom_trans_type = "Short";
    f.type_valid_buy();
    AddEntry* e = f.editor();
    e->Combo1->setFocus();
    for (int i = 0; i < steps; ++i) QTest::keyClick(e->Combo1, Qt::Key_Down);
    QCOMPARE(e->Combo1->currentText(), saved);
    f.save();
    // The stored transaction is trimmed of blanks before the comparison.
    QCOMPARE(trim_blanks(c.current_entry.entry.transaction), saved);
    QCOMPARE(c.last_custom_trans_type, last);
    // The next other transaction starts on it.
    f.press(button_other_transaction);
    // The same editor is reused, and it starts on the type recorded last.
    QCOMPARE(e->Combo1->currentText(), last);
}

void TestAddEntry::colour_change_repaints_list_and_editor() {
    EditorFixture f;
    f.press(button_buy);
    AddEntry* e = f.editor();
    Title* t = f.title();
    // The Custom window is opened from its menu item.
    f.mdi->menu_item("mnuCustom")->trigger();
    auto* custom = f.shell->window_as<Custom>("Custom");
    QVERIFY(custom && custom->isVisible());
    QTest::mouseClick(custom->Check1[2], Qt::LeftButton);  // red
    // Activate Changes applies the colour to the open windows.
    QTest::mouseClick(custom->activate_button, Qt::LeftButton);
    const QColor red(255, 0, 0);
    QCOMPARE(f.core().textcolor, QString("Red"));
    // Every row of every column of the list is checked, not only the rows that show entries.
    for (int r = 0; r < Title::kRows; ++r) {
        for (const auto* column : {&t->Date_Entry_Display_text, &t->Security_Entry_Display_text,
                                   &t->Transaction_Entry_Display_text, &t->Price_Entry_Display_text,
                                   &t->Checklist_Entry_Display_text})
            QCOMPARE((*column)[size_t(r)]->palette().color(QPalette::Text), red);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{e->Combo1, e->security_name_textbox, e->symbol_textbox,
                                                      e->security_price_textbox, e->Date_textbox, e->Other_info_textbox})
        QVERIFY2(w->palette().color(QPalette::Text) == red, qPrintable(w->objectName()));
    // The item texts and the comment boxes of every checklist row are both checked.
    for (int i = 0; i < AddEntry::kRows; ++i) {
        QCOMPARE(e->Text1[size_t(i)]->palette().color(QPalette::Text), red);
        QCOMPARE(e->Text6[size_t(i)]->palette().color(QPalette::Text), red);
    }
}

// This builds a main that runs the private slots in the order they are declared, each data slot
// feeding its test.
QTEST_MAIN(TestAddEntry)
#include "tst_addentry.moc"
