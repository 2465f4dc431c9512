// The report window driven through its controls: the text written for a fixture journal,
// the selection by dates, security and type, the validation texts, the save dialog and
// the failures.
#include "report_fixture.h"
#include "platform/qt_platform.h"
#include "reports/report.h"
#include "support/file_size_limit.h"
#include "support/full_type_list.h"
#include "support/growth.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace qb;
using namespace qb::test;

namespace {

// 130 letters with no space: wrapped at 60 columns it gives lines of 60, 60 and 10.
const QString A130(130, u'A');

// Prices are stored scaled by 10,000: 125000 prints as 12.50 and 25000 as 2.50. Entries at
// midnight print the date alone, and the others print the time as well.
QList<EntryDef> journal() {
    EntryDef buy{"Acme Corp", "Buy", {QDate(2026, 1, 5), QTime(0, 0)}, 125000};
    buy.details = A130;
    buy.blocks = {{"Value", false, {{1, "Cheap", ""}}},
                  {"Growth", true, {{1, "Sales grow", "Yes they do"}, {2, "Margins hold", ""}}}};
    EntryDef web{"Acme Corp", "Web Page", {QDate(2026, 1, 6), QTime(14, 30)}};
    web.kind = 'w';
    web.reference = "Acme News";
    EntryDef call{"ACME CORP", "Call Notes", {QDate(2026, 1, 7), QTime(9, 15)}, 100000};
    call.kind = 'c';
    call.reference = "Q4 call";
    call.details = "Margins up.";
    EntryDef file{"Beta Inc", "File", {QDate(2026, 1, 7), QTime(0, 0)}, 25000};
    file.kind = 'f';
    file.reference = "/data/plan.pdf";
    EntryDef sell{"acme corp", "Sell", {QDate(2026, 1, 8), QTime(16, 0)}, 130000};
    // The deleted entry is never reported; "Acme Corporation" is a different security from "Acme
    // Corp", and "ACME CORP" and "acme corp" differ only in case.
    EntryDef gone{"Acme Corp", "Buy", {QDate(2026, 1, 7), QTime(0, 0)}};
    gone.deleted = true;
    EntryDef longer{"Acme Corporation", "Buy", {QDate(2026, 1, 7), QTime(0, 0)}};
    EntryDef own{"Beta Inc", "Swing", {QDate(2026, 1, 9), QTime(0, 0)}};
    // The report lists entries in this order, not by date: the 1/7 "Acme Corporation" entry comes
    // after the 1/8 sale.
    return {buy, web, call, file, sell, gone, longer, own};
}

const char kCrLf[] = "\r\n";

// Joins with CRLF and ends with one, so each list is a complete run of report lines and lists can
// be concatenated.
QString lines(const QStringList& l) { return l.join(QString::fromLatin1(kCrLf)) + QString::fromLatin1(kCrLf); }

struct Filter {
    QString start, end, security, trans;  // empty: its All box is checked
};

struct ReportRun : ReportFixture {
    // dialogs, when given, replaces the fixture's file dialogs.
    explicit ReportRun(Dialogs* dialogs = nullptr) : ReportFixture(journal(), dialogs) {}
    Report* open() {
        mdi->menu_item("mnuReport")->trigger();
        return shell->window_as<Report>("Report");
    }
    // Fills the window as the user would and presses Create Report.
    void run(const Filter& f, const QString& path) {
        Report* r = open();
        // An empty text clicks the All box, at 5 px from its left edge and half its height; any
        // other text is typed into the field.
        auto fill = [](QCheckBox* all, QWidget* box, const QString& text) {
            if (text.isEmpty()) {
                QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(5, all->height() / 2));
                return;
            }
            box->setFocus();
            QTest::keyClicks(box, text);
        };
        fill(r->all_dates_checkbox, r->start_textbox, f.start);
        // The end date is entered only when a start is given; with an empty start, a second fill
        // would click All Dates again and uncheck it.
        if (!f.start.isEmpty()) fill(r->all_dates_checkbox, r->end_textbox, f.end);
        fill(r->all_securities_checkbox, r->name_textbox, f.security);
        fill(r->all_trans_checkbox, r->trans_combo->lineEdit(), f.trans);
        // The fixture's save dialog returns this path; an empty path stands for a cancelled
        // dialog.
        fx.dialogs.next_save = path;
        QTest::mouseClick(r->Do_report, Qt::LeftButton);
    }
    QString report(const QString& path) { return QString::fromLatin1(read_file(path)); }
    // "Security|Transaction" of every block, in order.
    QStringList matches(const QString& path) {
        QStringList out;
        const QStringList l = report(path).split(QString::fromLatin1(kCrLf));
        for (int i = 0; i + 3 < l.size(); ++i)
            if (l[i].startsWith("Security: ")) out << l[i].mid(10) + u'|' + l[i + 2].mid(13);
        return out;
    }
};

// The real file dialogs, each closed as the user closes it: with the next name in line, or
// cancelled when there is none. The folder each opened in is kept.
class PickingDialogs : public QtDialogs {
public:
    QStringList picks;
    QStringList opened_in;

protected:
    // Any dialog other than a file dialog is rejected; picks are used one per dialog, in order.
    int run(QDialog& dialog) override {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files) return QDialog::Rejected;
        // Canonical paths resolve links, so the folders can be compared with the canonical paths
        // the test builds.
        opened_in << QFileInfo(files->directory().absolutePath()).canonicalFilePath();
        if (picks.isEmpty()) return QDialog::Rejected;
        files->selectFile(picks.takeFirst());
        dialog.accept();
        return dialog.result();
    }
};

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void window_opens_empty();
    void full_type_lists_open_as_quick_as_they_fill_data();
    void full_type_lists_open_as_quick_as_they_fill();
    void report_text_byte_for_byte();
    void selection_data();
    void selection();
    void validation_data();
    void validation();
    void check_boxes_switch_fields();
    void cancel_and_no_match();
    void save_dialog_opens_in_the_program_folder();
    void view_question_opens_file();
    void replaces_existing_file();
    void failed_write_says_incomplete_and_keeps_old_file();
    void failed_write_keeps_the_older_report();
    void current_entry_untouched();
    void wrap_data();
    void wrap();
    void bad_input();
};

void TestReport::window_opens_empty() {
    ReportRun t;
    // Types from the preferences go after the six built-in types and before File, Web Page and
    // Call Notes.
    t.core().trans_type = QStringList{"Swing", "Trade"};
    Report* r = t.open();
    QVERIFY(r->isVisible());
    QCOMPARE(r->windowTitle(), QString("Quorbelix Report"));
    QVERIFY(r->isModal());
    QVERIFY(!r->all_dates_checkbox->isChecked() && !r->all_securities_checkbox->isChecked() &&
            !r->all_trans_checkbox->isChecked());
    QCOMPARE(r->all_securities_checkbox->text(), QString("All Securites "));
    QStringList items;
    for (int i = 0; i < r->trans_combo->count(); ++i) items << r->trans_combo->itemText(i);
    QCOMPARE(items, (QStringList{"Thinking", "Buy", "Sell", "Hold", "Short", "Cover Short", "Swing", "Trade", "File",
                                 "Web Page", "Call Notes"}));
    QCOMPARE(r->trans_combo->currentText(), QString());
    QCOMPARE(r->sec_instruct_label->text(),
             QString("Click All Securties to include every security OR type in a specific security."));
    QCOMPARE(r->name_textbox->palette().color(QPalette::Text), QColor(0, 0, 0xC0));
    // Focus changes only take effect in the active window, so the window is made active before the
    // field's colours are checked.
    QApplication::setActiveWindow(r);
    r->name_textbox->setFocus();
    // A focused name field turns yellow, and it turns white again once focus moves to the start
    // date.
    QCOMPARE(r->name_textbox->palette().color(QPalette::Base), QColor(255, 255, 0));
    r->start_textbox->setFocus();
    QCOMPARE(r->name_textbox->palette().color(QPalette::Base), QColor(255, 255, 255));
}

void TestReport::full_type_lists_open_as_quick_as_they_fill_data() {
    QTest::addColumn<QString>("first");  // the first type; the others are short names
    QTest::newRow("short names") << "T0";
    QTest::newRow("the first of them 1 MB long") << QString(1000000, u'x');
}

// As many types as pref.dat holds: the window opens in about the time its list takes to
// fill, with every type in it, and no wider than a list a user keeps makes it (the first
// type alone, as long as Customize Preferences lets a type be). Qt measured every item
// twice to size the box, 8 times what filling took (16 with a type of a megabyte, which
// made the window 524,309 pixels wide).
void TestReport::full_type_lists_open_as_quick_as_they_fill() {
    QFETCH(QString, first);
    ReportRun t;
    // Flushing DeferredDelete destroys the unloaded window at once, so the next open builds a new
    // one.
    const auto close = [&t] {
        t.shell->unload("Report");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // The first type is cut to 25 characters to measure the width a list the user keeps gives the
    // window.
    t.core().trans_type = QStringList{first.left(25)};
    const int kept_width = t.open()->width();
    close();

    QStringList types = full_type_list();
    types[0] = first;
    t.core().trans_type = types;
    Report* r = t.open();
    QCOMPARE(r->width(), kept_width);
    const QStringList choices = QStringList{"Thinking", "Buy", "Sell", "Hold", "Short", "Cover Short"} + types +
                                QStringList{"File", "Web Page", "Call Notes"};
    QCOMPARE(r->trans_combo->count(), choices.size());
    // Item 6 is the first type, since six built-in types come before it; count - 4 is the last
    // type, since three kinds follow it.
    QCOMPARE(r->trans_combo->itemText(6), first);
    QCOMPARE(r->trans_combo->itemText(r->trans_combo->count() - 4), types.last());
    QCOMPARE(r->trans_combo->currentText(), QString());
    close();

    // With false, a bare combo box is filled with the same items; with true, the window is opened
    // and grabbed, which lays it out and draws it. Opening must take under 4 times as long as
    // filling.
    const Growth g = measure_growth(
        [&](bool window) {
            if (!window) {
                QComboBox().addItems(choices);
                return;
            }
            t.open()->grab();
            close();
        },
        3);
    QVERIFY2(g.ratio() < 4, qPrintable(g.text()));
}

void TestReport::report_text_byte_for_byte() {
    ReportRun t;
    const QString path = t.fx.path("all.txt");
    t.run({}, path);
    const QString data = "DATA FROM: All Dates for All Securities and All Transactions";
    // The underline has as many "=" as the data line has characters.
    QString expected = lines({"REPORT DATE: 3/14/2026", data, QString(data.size(), u'='), ""});
    // Details are wrapped at 60 columns. A checklist completed on the entry is marked
    // "(Completed)" in the list and then written out item by item with its checkmark and comment.
    expected += lines({"<<<<< Match #1 >>>>>", "Date: 1/5/2026", "Security: Acme Corp", "Price: 12.50",
                       "Transaction: Buy", "", "Additional Details: ", "-------------------",
                       A130.left(60), A130.mid(60, 60), A130.right(10), "", "Available Checklists:",
                       "---------------------", "Value", "Growth (Completed)", "", "Checklist: Growth",
                       "-----------------", "1. Sales grow", "", " MY CHECKMARK: Agreed/Completed",
                       " MY COMMENTS: Yes they do", "", "2. Margins hold", "", " MY CHECKMARK: Not Agreed/Completed",
                       " MY COMMENTS: ", ""});
    // Web and file entries show their reference and no checklist section; call notes show their
    // topic and their details.
    expected += QString::fromLatin1(kCrLf) + lines({"<<<<< Match #2 >>>>>", "Date: 1/6/2026 2:30:00 PM", "Security: Acme Corp", "Price: 0.00",
                       "Transaction: Web Page", "Web Reference: Acme News"});
    expected += QString::fromLatin1(kCrLf) + lines({"<<<<< Match #3 >>>>>", "Date: 1/7/2026 9:15:00 AM", "Security: ACME CORP", "Price: 10.00",
                       "Transaction: Call Notes", "Conference Call Topic: Q4 call", "", "Additional Details: ",
                       "-------------------", "Margins up.", ""});
    expected += QString::fromLatin1(kCrLf) + lines({"<<<<< Match #4 >>>>>", "Date: 1/7/2026", "Security: Beta Inc", "Price: 2.50",
                       "Transaction: File", "File Reference: /data/plan.pdf"});
    expected += QString::fromLatin1(kCrLf) + lines({"<<<<< Match #5 >>>>>", "Date: 1/8/2026 4:00:00 PM", "Security: acme corp", "Price: 13.00",
                       "Transaction: Sell", "Available Checklists:", "---------------------", ""});
    expected += QString::fromLatin1(kCrLf) + lines({"<<<<< Match #6 >>>>>", "Date: 1/7/2026", "Security: Acme Corporation", "Price: 0.00",
                       "Transaction: Buy", "Available Checklists:", "---------------------", ""});
    expected += QString::fromLatin1(kCrLf) + lines({"<<<<< Match #7 >>>>>", "Date: 1/9/2026", "Security: Beta Inc", "Price: 0.00",
                       "Transaction: Swing", "Available Checklists:", "---------------------", ""});
    // Each block ends with the line end of the write that once held it alone.
    expected += QString::fromLatin1(kCrLf);
    QCOMPARE(t.report(path), expected);
    QVERIFY(!t.shell->is_form_loaded("Report"));
    // Only the question whether to view the report is asked, as an information box; no answer is
    // queued, so no document is opened.
    QCOMPARE(t.fx.messages.questions.size(), 1);
    QCOMPARE(t.fx.messages.questions[0].second,
             QString("Report Created and Saved to file. Would you like to View this Report?"));
    QCOMPARE(t.fx.messages.styles[0], kStyleInformation);
    QVERIFY(t.fx.shell.documents.isEmpty());
}

void TestReport::selection_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("trans");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("data_line");
    // End dates are inclusive: entries on 1/7 are kept, the deleted 1/7 entry is still left out,
    // and the 1/5 and 1/8 entries fall outside.
    QTest::newRow("end day included") << "1/6/2026" << "1/7/2026" << "" << ""
                                      << QStringList{"Acme Corp|Web Page", "ACME CORP|Call Notes", "Beta Inc|File",
                                                     "Acme Corporation|Buy"}
                                      << "DATA FROM: 1/6/2026 to 1/7/2026 for All Securities and All Transactions";
    // Spaces, leading zeros and the ISO form are accepted, and the data line shows both dates as
    // 1/8/2026; the 4:00 PM sale on the end day is included.
    QTest::newRow("one day with times") << " 01/08/2026 " << "2026-01-08" << "" << ""
                                        << QStringList{"acme corp|Sell"}
                                        << "DATA FROM: 1/8/2026 to 1/8/2026 for All Securities and All Transactions";
    // The name is trimmed and compared without regard to case, but it must match whole, so "Acme
    // Corporation" is left out; the data line shows the name as typed without the spaces.
    QTest::newRow("security any case") << "" << "" << "  aCmE CoRp " << ""
                                       << QStringList{"Acme Corp|Buy", "Acme Corp|Web Page", "ACME CORP|Call Notes",
                                                      "acme corp|Sell"}
                                       << "DATA FROM: All Dates for aCmE CoRp and All Transactions";
    // The type also matches without regard to case, and the data line echoes it as typed.
    QTest::newRow("transaction") << "" << "" << "" << "sell" << QStringList{"acme corp|Sell"}
                                 << "DATA FROM: All Dates for All Securities and sell";
    QTest::newRow("own type") << "" << "" << "" << "Swing" << QStringList{"Beta Inc|Swing"}
                              << "DATA FROM: All Dates for All Securities and Swing";
    QTest::newRow("reference kind") << "" << "" << "" << "Call Notes" << QStringList{"ACME CORP|Call Notes"}
                                    << "DATA FROM: All Dates for All Securities and Call Notes";
    // All three filters together: of the Acme Corp entries from 1/5 to 1/8, only the Buy on 1/5
    // remains.
    QTest::newRow("all three") << "1/5/2026" << "1/8/2026" << "acme corp" << "buy" << QStringList{"Acme Corp|Buy"}
                               << "DATA FROM: 1/5/2026 to 1/8/2026 for acme corp and buy";
}

void TestReport::selection() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, security);
    QFETCH(QString, trans);
    QFETCH(QStringList, expected);
    QFETCH(QString, data_line);
    ReportRun t;
    const QString path = t.fx.path("r.txt");
    t.run({start, end, security, trans}, path);
    QCOMPARE(t.matches(path), expected);
    QCOMPARE(t.report(path).split("\r\n").value(1), data_line);
    QVERIFY(t.report(path).contains(QString("<<<<< Match #%1 >>>>>").arg(expected.size())));
}

void TestReport::validation_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("trans");
    QTest::addColumn<QString>("message");
    // Each row makes just one field invalid and fills the others with valid values, so one message
    // is expected per row.
    QTest::newRow("no start") << " " << "1/7/2026" << "x" << "Buy" << "Please enter a valid Start Date or check All Dates.";
    QTest::newRow("bad start") << "13/45/2026" << "1/7/2026" << "x" << "Buy"
                               << "Please enter a valid Start Date or check All Dates.";
    QTest::newRow("bad end") << "1/7/2026" << "soon" << "x" << "Buy" << "Please enter a valid End Date or check All Dates.";
    QTest::newRow("end before start") << "1/7/2026" << "1/6/2026" << "x" << "Buy"
                                      << "Start Date must be the same as or earlier than the End Date.";
    QTest::newRow("no security") << "1/7/2026" << "1/7/2026" << "   " << "Buy"
                                 << "Please include a Security Name, or check All Securities.";
    QTest::newRow("no transaction") << "1/7/2026" << "1/7/2026" << "x" << " "
                                    << "Please select a Transaction, or check All Transactions.";
}

void TestReport::validation() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, security);
    QFETCH(QString, trans);
    QFETCH(QString, message);
    ReportRun t;
    Report* r = t.open();
    // The All boxes are never clicked here, so every field is checked.
    QTest::keyClicks(r->start_textbox, start);
    QTest::keyClicks(r->end_textbox, end);
    QTest::keyClicks(r->name_textbox, security);
    QTest::keyClicks(r->trans_combo->lineEdit(), trans);
    QTest::mouseClick(r->Do_report, Qt::LeftButton);
    QCOMPARE(t.fx.messages.box_texts(), QStringList{"Error: " + message});
    // No dialog was called: validation stops the report before the save dialog opens, and the
    // window stays up with the typed text unchanged.
    QVERIFY(t.fx.dialogs.calls.isEmpty());
    QVERIFY(r->isVisible());
    QCOMPARE(r->start_textbox->text(), start);
}

void TestReport::check_boxes_switch_fields() {
    ReportRun t;
    Report* r = t.open();
    QTest::mouseClick(r->all_dates_checkbox, Qt::LeftButton, {}, QPoint(5, r->all_dates_checkbox->height() / 2));
    // All Dates disables both date fields, makes the start read-only and greys both labels to
    // C0C0C0; unchecking it restores the field and turns the label black.
    QVERIFY(!r->start_textbox->isEnabled() && !r->end_textbox->isEnabled() && r->start_textbox->isReadOnly());
    QCOMPARE(r->start_date_label->palette().color(QPalette::WindowText), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(r->end_date_label->palette().color(QPalette::WindowText), QColor(0xC0, 0xC0, 0xC0));
    QTest::mouseClick(r->all_dates_checkbox, Qt::LeftButton, {}, QPoint(5, r->all_dates_checkbox->height() / 2));
    QVERIFY(r->start_textbox->isEnabled() && !r->start_textbox->isReadOnly());
    QCOMPARE(r->start_date_label->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QTest::mouseClick(r->all_trans_checkbox, Qt::LeftButton, {}, QPoint(5, r->all_trans_checkbox->height() / 2));
    QVERIFY(!r->trans_combo->isEnabled());
    QCOMPARE(r->trans_label->palette().color(QPalette::WindowText), QColor(0xC0, 0xC0, 0xC0));
    QTest::mouseClick(r->all_securities_checkbox, Qt::LeftButton, {}, QPoint(5, r->all_securities_checkbox->height() / 2));
    QVERIFY(!r->name_textbox->isEnabled());
    QCOMPARE(r->security_label->palette().color(QPalette::WindowText), QColor(0xC0, 0xC0, 0xC0));
}

void TestReport::cancel_and_no_match() {
    ReportRun t;
    const QString path = t.fx.path("none.txt");
    // The first run is cancelled at the save dialog and shows no warning even though nothing
    // matches, so the file is asked for before the journal is searched.
    t.run({{}, {}, "Nobody", {}}, QString());  // the dialog is cancelled
    QCOMPARE(t.fx.dialogs.calls, QStringList{"save:Quorbelix Save Report As"});
    QVERIFY(t.fx.messages.boxes.isEmpty());
    QVERIFY(t.shell->window("Report")->isVisible());
    t.shell->unload("Report");
    t.run({{}, {}, "Nobody", {}}, path);
    // With a file chosen, no match gives a warning, no file is written, and the window stays
    // loaded.
    QCOMPARE(t.fx.messages.box_texts(), QStringList{"Warning: No matching data found. No report generated."});
    QVERIFY(!QFile::exists(path));
    QVERIFY(t.shell->is_form_loaded("Report"));
}

// Every time: after Backup Data picked another folder, and after a report went to another.
void TestReport::save_dialog_opens_in_the_program_folder() {
    QTemporaryDir elsewhere;
    const QString other = QFileInfo(elsewhere.path()).canonicalFilePath();
    PickingDialogs dialogs;
    ReportRun t(&dialogs);
    // Backup Data picks the other folder and creates QB_BackupData in it.
    dialogs.picks = {other};
    t.mdi->menu_item("mnuBackup")->trigger();
    QVERIFY(QFileInfo(other + "/QB_BackupData").isDir());
    dialogs.picks = {other + "/first.txt"};
    // The first report is saved in the other folder; the second run has no pick left, so its
    // dialog is cancelled.
    t.run({{}, {}, {}, "Swing"}, QString());
    QCOMPARE(t.matches(other + "/first.txt"), QStringList{"Beta Inc|Swing"});
    t.shell->unload("Report");
    t.run({{}, {}, {}, "Swing"}, QString());
    const QString program = QFileInfo(t.fx.dir.path()).canonicalFilePath();
    // Entry 0 is the backup dialog; both report dialogs opened in the program folder, even after
    // those two picks.
    QCOMPARE(dialogs.opened_in.mid(1), (QStringList{program, program}));
}

void TestReport::view_question_opens_file() {
    ReportRun t;
    // The queued Yes answers the view question, so the shell opens the saved file.
    t.fx.messages.answers.enqueue(kAnswerYes);
    t.run({{}, {}, {}, "Swing"}, t.fx.path("rep"));
    // The dialog's default extension.
    QVERIFY(QFile::exists(t.fx.path("rep.txt")));
    QCOMPARE(t.fx.shell.documents, QStringList{t.fx.path("rep.txt")});
}

void TestReport::replaces_existing_file() {
    ReportRun t;
    const QString path = t.fx.path("old.txt");
    // The old file, about 2.8 KB, is longer than the new report; no trace of it may remain, so the
    // file must be rewritten from the start rather than written over in place.
    write_file(path, QByteArray("an older and much longer report that must not survive\r\n").repeated(50));
    t.run({{}, {}, {}, "Swing"}, path);
    QVERIFY(t.report(path).startsWith("REPORT DATE: "));
    QVERIFY(!t.report(path).contains("older"));
    QCOMPARE(t.matches(path), QStringList{"Beta Inc|Swing"});
}

void TestReport::failed_write_says_incomplete_and_keeps_old_file() {
    ReportRun t;
    // A folder that does not exist: an error box with the reason, then the incomplete notice
    // naming the path, and no view question.
    const QString bad = t.fx.path("no/such/folder/r.txt");
    t.run({}, bad);
    const QStringList texts = t.fx.messages.box_texts();
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts[0].startsWith("Error: Failure to generate report. Error: "));
    QCOMPARE(texts[1], "Error: Report incomplete: nothing was saved to " + bad);
    QVERIFY(t.fx.messages.questions.isEmpty());
    QVERIFY(t.shell->window("Report")->isVisible());
    // A folder in place of the file: the older file beside it and the data stay as they were.
    const QByteArray entries = read_file(t.fx.path("entries.dat"));
    QDir(t.fx.dir.path()).mkdir("taken.txt");
    t.fx.messages.boxes.clear();
    t.shell->unload("Report");
    t.run({}, t.fx.path("taken.txt"));
    QCOMPARE(t.fx.messages.box_texts().size(), 2);
    QCOMPARE(read_file(t.fx.path("entries.dat")), entries);
}

// The disk fills part way through the new report: the older report is still there, byte
// for byte, and the user is told that nothing was saved.
void TestReport::failed_write_keeps_the_older_report() {
    ReportRun t;
    const QString path = t.fx.path("older.txt");
    // 41 bytes repeated 4 times: 164 bytes that must survive the failed write exactly.
    const QByteArray older = QByteArray("REPORT DATE: 1/2/2026\r\nthe older report\r\n").repeated(4);
    write_file(path, older);
    const qint64 log = QFileInfo(t.fx.path("logs.txt")).size();
    {
        // Room for the log's two new lines, not for the new report.
        FileSizeLimit limit(rlim_t(std::max<qint64>(log, older.size()) + 600));
        QVERIFY(limit.in_force());
        t.run({}, path);
    }
    QCOMPARE(read_file(path), older);
    const QStringList texts = t.fx.messages.box_texts();
    QCOMPARE(texts.size(), 2);
    // The first box must carry a reason after its fixed prefix, not an empty one.
    QVERIFY2(texts[0].startsWith("Error: Failure to generate report. Error: ") &&
                 texts[0].size() > QString("Error: Failure to generate report. Error: ").size(),
             qPrintable(texts[0]));
    QCOMPARE(texts[1], "Error: Report incomplete: nothing was saved to " + path);
    QVERIFY(t.fx.messages.questions.isEmpty());
    QVERIFY(t.shell->window("Report")->isVisible());
    // Hidden files are listed as well, to show that no extra file named after older.txt, hidden or
    // not, is left beside it.
    QCOMPARE(QDir(t.fx.dir.path()).entryList({"older.txt*", ".older.txt*"}, QDir::Files | QDir::Hidden),
             QStringList{"older.txt"});
}

void TestReport::current_entry_untouched() {
    ReportRun t;
    Core& c = t.core();
    // A report must not alter the entry being edited or its checklist index.
    c.current_entry.entry.security = "On screen";
    c.current_entry.index = 3;
    c.current_entry.mode = mode_edit;
    c.Currententry_checklist_index = 2;
    t.run({}, t.fx.path("r.txt"));
    QCOMPARE(c.current_entry.entry.security, QString("On screen"));
    QCOMPARE(c.current_entry.index, 3);
    // Compared as int16_t, the type of this member, so QCOMPARE sees matching types.
    QCOMPARE(c.Currententry_checklist_index, int16_t(2));
}

void TestReport::wrap_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("wrapped");
    QTest::newRow("130 letters") << A130 << A130.left(60) + "\r\n" + A130.mid(60, 60) + "\r\n" + A130.right(10);
    QTest::newRow("short") << "a b c" << "a b c";
    // Ten characters each, so six of them fill exactly 60 columns and the next word goes onto a
    // new line; the first line keeps its trailing space.
    const QString w10 = "abcdefghi ";  // six of these fill 60 columns
    QTest::newRow("break before word") << w10.repeated(6) + "xyz end" << w10.repeated(6) + "\r\nxyz end";
    // A word longer than the width is not moved to a new line: "ab " stays followed by 60 letters,
    // a 63-character line, and the last 10 letters go on the next line.
    QTest::newRow("long word after words") << "ab " + A130.left(70) << "ab " + A130.left(60) + "\r\n" + A130.left(10);
    // Line ends in the text are kept, and empty text stays empty.
    QTest::newRow("carriage return") << "one\r\ntwo" << "one\r\ntwo";
    QTest::newRow("empty") << "" << "";
}

void TestReport::wrap() {
    QFETCH(QString, text);
    QFETCH(QString, wrapped);
    QCOMPARE(Report::wrap_text_at_width(text), wrapped);
}

void TestReport::bad_input() {
    // 30,000 characters of details, six blocks of 30 long items with long comments, and
    // characters the code page cannot hold.
    EntryDef big{QString::fromUtf8("Gro\u00df \u4e2d\u6587"), "Buy"};
    big.details = QString("word ").repeated(6000);
    for (int b = 0; b < 6; ++b) {
        BlockDef k{QString("List %1").arg(b), true, {}};
        // 6 blocks of 30 completed items: 180 checkmark lines, each item 1,000 characters long
        // with a 3,000-character comment.
        for (int j = 0; j < 30; ++j) k.items << ItemDef{1, QString(1000, u'i'), QString("c ").repeated(1500)};
        big.blocks << k;
    }
    ReportFixture t({big});
    t.mdi->menu_item("mnuReport")->trigger();
    Report* r = t.shell->window_as<Report>("Report");
    // All three All boxes are clicked, so the entry is reported whatever its date, name or type.
    for (QCheckBox* b : {r->all_dates_checkbox, r->all_securities_checkbox, r->all_trans_checkbox})
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
    const QString path = t.fx.path("big.txt");
    t.fx.dialogs.next_save = path;
    QTest::mouseClick(r->Do_report, Qt::LeftButton);
    const QByteArray bytes = read_file(path);
    // ß is written as the single byte 0xDF and each CJK character as '?'.
    QVERIFY(bytes.contains("Security: Gro\xdf ??\r\n"));
    QCOMPARE(bytes.count("Checklist: List "), 6);
    QCOMPARE(bytes.count(" MY CHECKMARK: Agreed/Completed"), 180);
    // Equal counts mean that every line feed in the file is part of a CRLF.
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
    QVERIFY(t.fx.messages.boxes.isEmpty());
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
