// Text from outside the program (replies, record files, imported files, pref.dat, tour.txt,
// file and folder names) shows as the characters it holds: never as markup, never opening
// a file a picture tag names, never as a link. And no label of any window leaves its text
// format to Qt's guess.
#include "checklists/checklists_windows.h"
#include "checklists/showchecklists.h"
#include "core/checklist_export.h"
#include "core/ole_date.h"
#include "core/text_helpers.h"
#include "journal/title.h"
#include "market/market_loopback.h"
#include "market/chart.h"
#include "market/market_windows.h"
#include "market/news.h"
#include "market/quotes.h"
#include "market/research.h"
#include "references/references_windows.h"
#include "references/savefilereference.h"
#include "reports/reports_windows.h"
#include "shell/tour.h"
#include "support/history_replies.h"
#include "support/painted_text.h"
#include "support/screens_shell.h"
#include "support/special_files.h"
#include "support/webengine_test_main.h"

#include <QChartView>
#include <QDir>
#include <QGraphicsTextItem>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolTip>
#include <functional>
#include <sys/stat.h>

using namespace qb;
using namespace qb::test;

namespace {

// Markup whose picture is a FIFO in the program folder (the working folder of the test):
// a widget that renders it blocks in open() until the watchdog lets it go.
const QString kFifo = QStringLiteral("1");
const QString kMarkup = QStringLiteral("<img src=1>");

void register_all_windows(Shell& s) {
    register_journal_windows(s);
    register_checklists_windows(s);
    register_references_windows(s);
    register_market_windows(s);
    register_reports_windows(s);
}

// Notes on each label the text format it had when it came up. Installed after the program's
// own filter, it sees a label first: that filter makes every label left to Qt's guess plain
// text as it comes up, and would hide a box that never said so itself.
class FormatAsShown : public QObject {
public:
    FormatAsShown() { QCoreApplication::instance()->installEventFilter(this); }
    // -1 for a label this filter never saw come up, which a check for plain text must not
    // take for plain (0).
    static int of(const QLabel* label) {
        const QVariant format = label->property(kProperty);
        return format.isValid() ? format.toInt() : -1;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish)
            if (auto* label = qobject_cast<QLabel*>(watched))
                label->setProperty(kProperty, int(label->textFormat()));
        return false;
    }

private:
    static constexpr const char* kProperty = "qb_format_as_shown";
};

// The real message boxes, each painted as it comes up; the answers are scripted.
class PaintedBoxes : public QtMessagePresenter {
public:
    QStringList painted;       // every box's painted lines, joined
    QStringList texts;         // what each box was given to show, before it fits it to the screen
    QStringList guessed;       // labels of a box that left their text format to Qt
    QStringList loose;         // boxes that did not hold their text as plain text, not to be followed
    QQueue<int> answers;       // Ok, or No for a question, when empty

private:
    FormatAsShown formats_;

protected:
    int answer(QMessageBox& box) override {
        texts << box.text();
        box.show();
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        painted << (label ? painted_lines(label).join(u'\n') : QString());
        for (QLabel* l : box.findChildren<QLabel*>())
            if (l->isVisible() && l->textFormat() == Qt::AutoText) guessed << QStringLiteral("box/") + l->objectName();
        // The box's own settings as it is shown.
        if (!label || FormatAsShown::of(label) != Qt::PlainText || box.textFormat() != Qt::PlainText ||
            label->textInteractionFlags() != Qt::NoTextInteraction ||
            box.textInteractionFlags() != Qt::NoTextInteraction)
            loose << QStringLiteral("shown with text format %1 (plain: 0, not seen: -1), interaction %2 (none: 0): %3")
                         .arg(label ? FormatAsShown::of(label) : -1)
                         .arg(label ? int(label->textInteractionFlags()) : -1)
                         .arg(box.text());
        box.hide();
        if (!answers.isEmpty()) return answers.dequeue();
        return box.standardButtons().testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    }
};

// The whole program on a fresh folder: every real window, the real message boxes, the
// real transport sent to a loopback server.
struct Program : ScreensShell {
    Program() : ScreensShell(register_all_windows) {
        http.port = server.port();
        fx.start();
    }
    // Starts on the files written so far, as the program does.
    void start() {
        Platform p = fx.platform();
        p.messages = &boxes;
        p.http = &http;
        shell.reset();
        fx.core = std::make_unique<Core>(fx.dir.path(), p);
        fx.start();
        fx.core->load_tips();  // as the start-up does
        open_shell();
        title = shell->window_as<Title>(QStringLiteral("Title"));
        title->popup_menu = [](QMenu*, const QPoint&) {};
        title->handle_resize();
        title->show();
        title->update_title_with_last_entries();
        title->setfocus_to_last_entry();
    }
    void add_entry(const QString& security, const QString& symbol = QStringLiteral("IBM"),
                   const QString& transaction = QStringLiteral("Buy")) {
        SummaryEntry* e = start_new_entry(*fx.core);
        QVERIFY(e);
        e->security = security;
        e->symbol = symbol;
        e->transaction = transaction;
        e->price = 100000;
        e->entry_date = ole_from_date(QDate(2026, 1, 2));
        QVERIFY(fx.core->save_entry());
    }
    void add_checklist(const QString& name) {
        Core& c = *fx.core;
        c.Checklists.clear();
        Checklist cl = c.blank_checklist;
        cl.Inuse = kTrue;
        cl.Version = 1;
        cl.ShowIt = 1;
        cl.Name = name;
        cl.Item[0] = QStringLiteral("Is the price right?");
        cl.TotalItems = 1;
        c.Checklists.append(cl);
        c.current_checklist = cl;
        QVERIFY(c.save_checklist());
    }
    void menu(const char* item) { mdi->menu_item(QString::fromLatin1(item))->trigger(); }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }
    // Painted lines of every shown label of a window.
    QString painted_labels(QWidget* window) const {
        QStringList out;
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->isVisible()) out << painted_lines(l).join(u' ');
        return out.join(u'\n');
    }
    // The tool tip a pause of the mouse over w brings up, as painted.
    QString tool_tip_of(QWidget* w) {
        QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w, &e);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible()) return painted_lines(top).join(u' ');
        return QString();
    }

    MarketServer server;
    HostSwapHttp http;
    PaintedBoxes boxes;
    Title* title = nullptr;
};

QByteArray quote_line(const QByteArray& price, const QByteArray& change) {
    return "\"IBM\"," + price + ",\"8/18/2005\",\"4:00pm\"," + change + ",1,2,3,4\r\n";
}

} // namespace

class TestOutsideText : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shown_as_text_data();
    void shown_as_text();
    void no_label_left_to_guess();
    void boxes_hold_their_text_as_plain_text_data();
    void boxes_hold_their_text_as_plain_text();
    void long_texts_show_their_beginning_data();
    void long_texts_show_their_beginning();

private:
    QString old_dir_;
};

void TestOutsideText::init() { old_dir_ = QDir::currentPath(); }
void TestOutsideText::cleanup() { QDir::setCurrent(old_dir_); }

enum class Route {
    quote_reply,
    editor_quote,
    file_reference_quote,
    news_link,
    import_count,
    imported_name_delete,
    checklist_heading,
    news_symbols,
    list_title_security,
    list_title_transaction,
    list_title_file,
    research_caption,
    research_caption_delete,
    research_address,
    chart_symbol,
    chart_type,
    tour,
    tips,
    clipboard_folder,
    backup_folder,
    restore_folder,
    print_screen,
};
Q_DECLARE_METATYPE(Route)

void TestOutsideText::shown_as_text_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("shown");  // what the user must read, word for word
    const QString m = kMarkup;
    QTest::newRow("quote reply in the failure box")
        << Route::quote_reply << "<h1>Down</h1><a href=\"file:///etc/passwd\">Click here to retry</a>" + m;
    QTest::newRow("quote reply in the transaction editor") << Route::editor_quote << "+0.10" + m;
    QTest::newRow("quote reply in the file reference editor") << Route::file_reference_quote << "+0.10" + m;
    QTest::newRow("feed link in the not-a-web-address box") << Route::news_link << "news:" + m;
    QTest::newRow("import file item count") << Route::import_count << "99999" + m;
    QTest::newRow("imported checklist name in the delete question") << Route::imported_name_delete << "Growth " + m;
    QTest::newRow("chklist.dat name in the editor heading") << Route::checklist_heading << "Growth " + m;
    QTest::newRow("entries.dat symbol in the news labels") << Route::news_symbols << m;
    QTest::newRow("entries.dat security in the list title") << Route::list_title_security << "Acme " + m;
    QTest::newRow("entries.dat transaction in the list title") << Route::list_title_transaction << "Buy " + m;
    QTest::newRow("file name in the list title") << Route::list_title_file << m + ".txt";
    QTest::newRow("pref.dat caption in the address tool tip") << Route::research_caption << "Site " + m;
    QTest::newRow("pref.dat caption in the delete question") << Route::research_caption_delete << "Site " + m;
    QTest::newRow("pref.dat address in the Go box") << Route::research_address << "www " + m;
    QTest::newRow("entries.dat symbol in the chart title") << Route::chart_symbol << m.toUpper();
    QTest::newRow("pref.dat transaction type in the chart legend") << Route::chart_type << "Buy " + m;
    QTest::newRow("tour.txt in the tour") << Route::tour << "Slide " + m;
    QTest::newRow("folder name in the clipboard intake box") << Route::clipboard_folder << m;
    QTest::newRow("tips.txt in the tips window") << Route::tips << "Tip " + m;
    QTest::newRow("folder name in the backup box") << Route::backup_folder << m;
    QTest::newRow("folder name in the restore box") << Route::restore_folder << m;
    QTest::newRow("security in the printed screen") << Route::print_screen << "Acme " + m;
}

void TestOutsideText::shown_as_text() {
    QFETCH(Route, route);
    QFETCH(QString, shown);
    Program p;
    QVERIFY(QDir::setCurrent(p.fx.dir.path()));
    QVERIFY(::mkfifo(QFile::encodeName(p.fx.path(kFifo)).constData(), 0600) == 0);

    // Where the outside puts the text.
    switch (route) {
    case Route::checklist_heading:
    case Route::imported_name_delete:
        if (route == Route::checklist_heading) p.add_checklist(shown);
        p.add_entry(QStringLiteral("Acme"));
        break;
    case Route::news_symbols: p.add_entry(QStringLiteral("Acme"), kMarkup); break;
    case Route::list_title_security:
    case Route::print_screen: p.add_entry(shown); break;
    case Route::list_title_transaction: p.add_entry(QStringLiteral("Acme"), QStringLiteral("IBM"), shown); break;
    case Route::list_title_file: {
        SummaryEntry* e = start_new_entry(*p.fx.core);
        QVERIFY(e);
        e->security = QStringLiteral("Acme");
        e->transaction = QStringLiteral("File");
        e->file.present = kTrue;
        e->file.path = p.fx.path(shown);  // no reference name: the list shows the file's name
        e->entry_date = ole_from_date(QDate(2026, 1, 2));
        QVERIFY(p.fx.core->save_entry());
        break;
    }
    case Route::research_caption:
    case Route::research_caption_delete:
    case Route::research_address:
        p.fx.core->custom_links =
            make_tag("numlinks", "1") +
            make_tag("button1", route == Route::research_address ? QStringLiteral("Site") : shown) +
            make_tag("link1", route == Route::research_address ? shown : QStringLiteral("http://example.com/")) +
            make_tag("desc1", QStringLiteral("A site"));
        QVERIFY(p.fx.core->save_preferences());
        break;
    case Route::chart_symbol: p.add_entry(QStringLiteral("Acme"), shown); break;
    case Route::chart_type:
        p.add_entry(QStringLiteral("Acme"));
        p.fx.core->charttrans1 = shown;
        QVERIFY(p.fx.core->save_preferences());
        break;
    case Route::tour: {
        QString text;
        for (int i = 1; i <= 11; ++i)
            text += make_tag(QStringLiteral("Title%1").arg(i), shown) + make_tag(QStringLiteral("Des%1").arg(i), shown);
        write_file(p.fx.path("tour.txt"), text.toLatin1());
        break;
    }
    case Route::tips: {
        QString text;
        for (const char* section : {"summary screen", "detailed screen", "stock idea", "checklists", "add checklist",
                                    "transactions", "web page", "file reference", "call notes", "tool bar information"})
            text += QStringLiteral("<Context>") + QString::fromLatin1(section) + QStringLiteral("\r\n") + shown +
                    QStringLiteral("\r\n");
        write_file(p.fx.path("tips.txt"), text.toLatin1());
        break;
    }
    default: p.add_entry(QStringLiteral("Acme")); break;
    }
    p.server.answer = [&](const QByteArray& target) {
        if (route == Route::quote_reply) return http_ok(shown.toLatin1());
        if (route == Route::editor_quote || route == Route::file_reference_quote)
            return http_ok(quote_line("84.50", shown.toLatin1()));
        if (target.startsWith("/d/quotes.csv")) return http_ok(quote_line("84.50", "-0.31"));
        if (target.startsWith("/table.csv")) return http_ok(reply_of(30).toLatin1());
        return http_ok("<rss><channel><item><title>Headline</title><link>" + shown.toHtmlEscaped().toLatin1() +
                       "</link></item></channel></rss>");
    };
    p.start();

    FifoWatchdog watchdog(p.fx.path(kFifo));
    QString seen;  // what the place of the text paints
    // The window driven as a user would.
    switch (route) {
    case Route::quote_reply: {
        p.menu("mnuQuotes");
        auto* q = p.shell->window_as<Quotes>(QStringLiteral("Quotes"));
        QTest::keyClicks(q->Symbol, QStringLiteral("IBM"));
        QTest::keyClick(q->Symbol, Qt::Key_Return);
        seen = p.boxes.painted.join(u'\n');
        break;
    }
    case Route::editor_quote:
    case Route::file_reference_quote: {
        p.press(route == Route::editor_quote ? button_buy : button_file_reference);
        QWidget* editor = p.shell->window(route == Route::editor_quote ? QStringLiteral("AddEntry")
                                                                        : QStringLiteral("SaveFileReference"));
        QLineEdit* symbol = nullptr;
        for (QLineEdit* e : editor->findChildren<QLineEdit*>())
            if (e->objectName().contains(QStringLiteral("symbol"), Qt::CaseInsensitive) && e->isVisible()) symbol = e;
        QVERIFY(symbol);
        p.click(symbol);
        QTest::keyClicks(symbol, QStringLiteral("IBM"));
        QPushButton* quote = nullptr;
        for (QPushButton* b : editor->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Get Quote") && b->isVisible()) quote = b;
        QVERIFY(quote);
        p.click(quote);
        seen = p.painted_labels(editor);
        // The transaction editor's quote label is narrower than the text: what it holds
        // counts when it is held as plain text.
        auto* label = editor->findChild<QLabel*>(QStringLiteral("quote_label"));
        QVERIFY(label);
        if (label->textFormat() == Qt::PlainText) seen += u'\n' + label->text();
        break;
    }
    case Route::news_link: {
        p.fx.core->current_entry.entry.symbol = QStringLiteral("IBM");
        p.menu("mnuNews");
        auto* news = dynamic_cast<News*>(p.shell->loaded_window(QStringLiteral("News")));
        QVERIFY(news);
        QTRY_VERIFY(news->title_box[0]->isVisible());
        p.click(news->title_box[0]);
        seen = p.boxes.painted.join(u'\n');
        break;
    }
    case Route::import_count:
    case Route::imported_name_delete: {
        const QString file = p.fx.path(QStringLiteral("list.txt"));
        QString text = checklist_export_text(p.fx.core->blank_checklist).section(QStringLiteral("\r\n"), 0, 0) +
                       QStringLiteral("\r\n") + make_tag("Name", route == Route::import_count ? QStringLiteral("Growth") : shown) +
                       make_tag("TotalItems", route == Route::import_count ? shown : QStringLiteral("1")) +
                       make_tag("Version", "1") + make_tag("Item1", "Is the price right?");
        write_file(file, text.toLatin1());
        p.fx.dialogs.next_open = file;
        p.menu("mnuImportChecklist");
        if (route == Route::imported_name_delete) {
            p.boxes.painted.clear();
            p.press(button_checklists);
            auto* list = p.shell->window_as<ShowChecklists>(QStringLiteral("ShowChecklists"));
            for (QLineEdit* t : list->Title_textbox)
                if (t->isVisible() && t->text() == shown) p.click(t);
            p.mdi->toolbar_button(3)->trigger();
        }
        seen = p.boxes.painted.join(u'\n');
        break;
    }
    case Route::checklist_heading: {
        p.press(button_buy);
        seen = p.painted_labels(p.shell->window(QStringLiteral("AddEntry")));
        break;
    }
    case Route::news_symbols: {
        p.menu("mnuNews");
        QWidget* news = p.shell->loaded_window(QStringLiteral("News"));
        QVERIFY(news);
        seen = p.painted_labels(news);
        break;
    }
    case Route::list_title_security:
    case Route::list_title_transaction:
    case Route::list_title_file:
    case Route::print_screen:
        p.click(route == Route::list_title_transaction ? p.title->Transaction_Command
                : route == Route::list_title_file      ? p.title->Command1
                                                       : p.title->Security_Command);
        if (route == Route::print_screen) {
            p.fx.core->current_screen = screen_summary;
            p.menu("mnuPrint");
            // The page holds the window as painted (its text may print as outlines).
            QCOMPARE(p.fx.printer.documents.size(), 1);
            QVERIFY(pdf_ink(p.fx.printer.documents[0]) > 20);
        }
        seen = painted_lines(p.title->Program_Title).join(u' ');
        break;
    case Route::research_caption:
    case Route::research_caption_delete:
    case Route::research_address: {
        p.menu("mnuWeb");
        auto* r = p.shell->window_as<Research>(QStringLiteral("Research"));
        QVERIFY(r);
        if (route == Route::research_caption) {
            r->Web_url[0]->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            seen = p.tool_tip_of(r->Web_url[0]);
        } else if (route == Route::research_caption_delete) {
            p.click(r->Web_url[0]);
            p.click(r->Delete_Button);
            seen = p.boxes.painted.join(u'\n');
        } else {
            p.click(r->Go_Button[0]);
            seen = p.boxes.painted.join(u'\n');
        }
        break;
    }
    case Route::chart_symbol:
    case Route::chart_type: {
        p.menu("mnuChart");
        auto* chart = p.shell->window_as<Chart>(QStringLiteral("Chart"));
        QVERIFY(chart);
        QTRY_VERIFY(chart->MSChart1->chart()->series().size() == 4);
        // The title and the legend are text items of the chart's scene.
        QApplication::processEvents();  // the chart lays its items out in a posted event
        chart->MSChart1->grab();
        for (QGraphicsItem* item : chart->MSChart1->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
                seen += text->toPlainText() + u'\n';
        break;
    }
    case Route::tour: {
        p.menu("mnuTour");
        QWidget* tour = p.shell->loaded_window(QStringLiteral("Tour"));
        QVERIFY(tour);
        seen = p.painted_labels(tour);
        break;
    }
    case Route::clipboard_folder: {
        QVERIFY(QDir(p.fx.dir.path()).mkdir(shown));
        p.fx.clipboard.files = {p.fx.path(shown)};
        p.press(button_file_reference);
        auto* editor = p.shell->window_as<SaveFileReference>(QStringLiteral("SaveFileReference"));
        QVERIFY(editor);
        p.click(editor->CopyClipboard);
        seen = p.boxes.painted.join(u'\n');
        break;
    }
    case Route::tips: {
        p.menu("mnuTips");
        QWidget* tips = p.shell->loaded_window(QStringLiteral("Tips"));
        QVERIFY(tips);
        // The tip is a read-only text box's document: markup read as such would be gone from it.
        auto* box = tips->findChild<QTextEdit*>(QStringLiteral("tips_textbox"));
        QVERIFY(box);
        seen = box->toPlainText();
        break;
    }
    case Route::restore_folder: {
        const QString backup = shown + QStringLiteral("/QB_BackupData");
        QVERIFY(QDir(p.fx.dir.path()).mkpath(backup));
        write_file(p.fx.path(backup + QStringLiteral("/entries.dat")), QByteArray());
        p.fx.dialogs.next_folder = p.fx.path(backup);
        p.boxes.answers.enqueue(QMessageBox::Yes);
        p.menu("mnuRestore");
        seen = p.boxes.painted.join(u'\n');
        break;
    }
    case Route::backup_folder:
        QVERIFY(QDir(p.fx.dir.path()).mkdir(shown));
        p.fx.dialogs.next_folder = p.fx.path(shown);
        p.menu("mnuBackup");
        seen = p.boxes.painted.join(u'\n');
        break;
    }
    watchdog.release();

    QVERIFY2(!watchdog.rescued, "a file named in a picture tag was opened");
    QVERIFY2(p.boxes.loose.isEmpty(), qPrintable(p.boxes.loose.join(u'\n')));
    // A long line wraps where it may; the characters are what count.
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    QVERIFY2(QString(seen).remove(blanks).contains(QString(shown).remove(blanks)), qPrintable(QStringLiteral("shown: ") + seen + QStringLiteral("\nboxes: ") +
                                              p.boxes.texts.join(u'|') + QStringLiteral("\nasked: ") +
                                              QString::fromLatin1(p.server.targets.join(' '))));
}

// Every label of every window, shown with data, says how its text is to be read.
void TestOutsideText::no_label_left_to_guess() {
    Program p;
    p.add_entry(QStringLiteral("Acme"));
    p.fx.core->custom_links = make_tag("numlinks", "1") + make_tag("button1", "Site") +
                              make_tag("link1", "http://example.com/") + make_tag("desc1", "A site");
    QVERIFY(p.fx.core->save_preferences());
    p.server.answer = [](const QByteArray& target) {
        if (target.startsWith("/d/quotes.csv")) return http_ok(quote_line("84.50", "-0.31"));
        if (target.startsWith("/table.csv")) return http_ok(reply_of(30).toLatin1());
        return http_ok("<rss><channel><item><title>Headline</title><link>http://example.com/1</link>"
                       "</item></channel></rss>");
    };
    p.start();
    p.boxes.answers.clear();
    p.fx.core->current_entry.entry.symbol = QStringLiteral("IBM");

    QStringList guessed;
    auto walk = [&](const QString& where) {
        QApplication::processEvents();
        for (QWidget* w : QApplication::allWidgets())
            if (auto* l = qobject_cast<QLabel*>(w); l && l->isVisible() && l->textFormat() == Qt::AutoText)
                guessed << where + u':' + l->window()->objectName() + u'/' + l->objectName() + u' ' + l->text();
    };
    for (int b : {button_summary, button_details, button_stock_of_month, button_checklists, button_buy,
                  button_file_reference, button_web_page, button_call_notes, button_new_checklist}) {
        p.press(b);
        walk(QStringLiteral("button %1").arg(b));
    }
    for (const char* item : {"mnuQuotes", "mnuNews", "mnuChart", "mnuWeb", "mnuReport", "mnuCustom", "mnuTips",
                             "mnuTour", "mnuAbout"}) {
        p.menu(item);
        walk(QString::fromLatin1(item));
    }
    for (const QString& name : {QStringLiteral("UserUpdate"), QStringLiteral("TestVarData"), QStringLiteral("PrintEntry")}) {
        if (QWidget* w = p.shell->window(name)) w->show();
        walk(name);
    }
    // A tool tip, and the boxes the start and the windows showed.
    QVERIFY(!p.tool_tip_of(p.title->Security_Command).isEmpty());
    walk(QStringLiteral("tool tip"));
    QVERIFY(!p.boxes.texts.isEmpty());
    guessed << p.boxes.guessed << p.boxes.loose;
    QVERIFY2(guessed.isEmpty(), qPrintable(guessed.join(u'\n')));
}

void TestOutsideText::boxes_hold_their_text_as_plain_text_data() {
    QTest::addColumn<int>("style");  // -1: a message box with its OK button
    QTest::newRow("message") << -1;
    QTest::newRow("question") << kStyleQuestion;
    QTest::newRow("question with a stop sign") << kStyleStop;
    QTest::newRow("question with no icon") << 0;
}

// A message box and a question hold their text as plain text with nothing to follow, by
// their own settings as they are shown (not only through the program's filter of labels),
// and show the characters they were given.
void TestOutsideText::boxes_hold_their_text_as_plain_text() {
    QFETCH(int, style);
    PaintedBoxes boxes;
    const QString text = QStringLiteral("<a href=\"file:///etc/passwd\">Open</a> <b>now</b> https://example.com/");
    if (style < 0)
        boxes.message_box(QStringLiteral("Quorbelix"), text);
    else
        QCOMPARE(boxes.question_box(QStringLiteral("Quorbelix"), text, style), kAnswerNo);
    QCOMPARE(boxes.texts, QStringList{text});
    QVERIFY2(boxes.loose.isEmpty(), qPrintable(boxes.loose.join(u'\n')));
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    QCOMPARE(boxes.painted.join(QString()).remove(blanks), QString(text).remove(blanks));
}

void TestOutsideText::long_texts_show_their_beginning_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString line = QStringLiteral("line\n");
    const QString most_lines = line.repeated(49) + QStringLiteral("line") + QChar(0x2026);
    QTest::newRow("a reply's 10 MB word") << QString(10'000'000, u'q') << QString(3000, u'q') + QChar(0x2026);
    QTest::newRow("a million lines") << line.repeated(1'000'000) << most_lines;
    // Every line break is one, and each shows as one.
    QTest::newRow("a million lines ended by CR LF") << QStringLiteral("line\r\n").repeated(1'000'000) << most_lines;
    QTest::newRow("a million lines ended by a lone CR") << QStringLiteral("line\r").repeated(1'000'000) << most_lines;
    QTest::newRow("a million line separators") << (QStringLiteral("line") + QChar::LineSeparator).repeated(1'000'000)
                                               << most_lines;
    QTest::newRow("a million paragraph separators")
        << (QStringLiteral("line") + QChar::ParagraphSeparator).repeated(1'000'000) << most_lines;
    QTest::newRow("50 lines stand whole") << line.repeated(49) + QStringLiteral("end")
                                          << line.repeated(49) + QStringLiteral("end");
    QTest::newRow("3000 characters stand whole") << QString(3000, u'w') << QString(3000, u'w');
}

// A box shows no more than a person reads in one: laid out whole, a reply of megabytes in
// a box held the window for seconds.
void TestOutsideText::long_texts_show_their_beginning() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    PaintedBoxes boxes;
    boxes.message_box(QStringLiteral("Quorbelix"), text);
    QCOMPARE(boxes.question_box(QStringLiteral("Quorbelix"), text, kStyleQuestion), kAnswerNo);
    QCOMPARE(boxes.texts, QStringList({shown, shown}));
}

QB_WEBENGINE_TEST_MAIN(TestOutsideText)
#include "tst_outside_text.moc"
