// The research links window driven through its controls and its caption dialog: the
// rows and the scroll bar, opening links, new, rename, delete and in-place edits, and
// what goes back into "custom_links".
#include "core/text_helpers.h"
#include "market/market_windows.h"
#include "market/research.h"
#include "market/research_get_button.h"
#include "shell/mdimain.h"
#include "shell/shell.h"
#include "support/fakes.h"
#include "support/growth.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

using namespace qb;
using namespace qb::test;

namespace {

// Builds the tagged text that custom_links holds: numlinks, then button, link and desc tags
// numbered from 1. numlinks defaults to the number of entries, and a given count can be made to
// disagree with them. value() turns an empty entry into three empty tags.
QString links_text(const QList<QStringList>& links, std::optional<int> numlinks = std::nullopt) {
    QString s = make_tag("numlinks", QString::number(numlinks.value_or(int(links.size()))));
    for (int i = 0; i < links.size(); ++i) {
        const QString n = QString::number(i + 1);
        s += make_tag("button" + n, links[i].value(0)) + make_tag("link" + n, links[i].value(1)) +
             make_tag("desc" + n, links[i].value(2));
    }
    return s;
}

// Link i gets the caption "Site i", the address "sitei.example.com" and the description "About i",
// counted from 0. The tags count from 1, so "Site 1" sits in button2.
QList<QStringList> numbered(int n) {
    QList<QStringList> l;
    for (int i = 0; i < n; ++i)
        l << QStringList{QStringLiteral("Site %1").arg(i), QStringLiteral("site%1.example.com").arg(i),
                         QStringLiteral("About %1").arg(i)};
    return l;
}

struct ResearchFixture {
    // custom_links is replaced only when an argument is given, before the shell exists, so the
    // window reads it at opening. Without an argument, whatever fx.start() left is used. An empty
    // QString is not the same as no argument.
    explicit ResearchFixture(const std::optional<QString>& links = std::nullopt) {
        fx.start();
        if (links) fx.core->custom_links = *links;
        shell = std::make_unique<Shell>(*fx.core);
        register_market_windows(*shell);
        // Whatever the shell calls at program end does nothing here, so closing windows cannot end
        // the test run.
        shell->end_program = [] {};
        mdi = shell->mdi();
        mdi->show();
        // Boxes from the start are dropped, so each test sees only what the research window
        // raised.
        fx.messages.boxes.clear();
        mdi->menu_item(QStringLiteral("mnuWeb"))->trigger();
        w = shell->window_as<Research>(QStringLiteral("Research"));
        // The window is made active so that setFocus and key clicks reach its fields.
        QApplication::setActiveWindow(w);
    }
    ~ResearchFixture() { shell.reset(); }
    // The captions of the Go buttons that are visible, top to bottom. Hidden rows are left out.
    QStringList shown_captions() const {
        QStringList c;
        for (int r = 0; r < Research::kRows; ++r)
            if (w->Go_Button[size_t(r)]->isVisible()) c << w->Go_Button[size_t(r)]->text();
        return c;
    }
    // Answers the caption dialog that the next click opens; an empty `text` cancels.
    // Blank text is typed and saved first, which must leave the dialog open.
    void answer_caption(const QString& text, bool* stayed_open_on_blank = nullptr) {
        // A zero-time single shot runs once an event loop turns, which the modal dialog's own loop
        // does. The answer therefore lands inside the dialog that the next click opens. With no
        // modal widget active, it does nothing.
        QTimer::singleShot(0, [text, stayed_open_on_blank] {
            auto* d = qobject_cast<GetButton*>(QApplication::activeModalWidget());
            if (!d) return;
            if (stayed_open_on_blank) {
                d->name_text->setText("   ");
                QTest::mouseClick(d->SaveClose, Qt::LeftButton);
                *stayed_open_on_blank = d->isVisible();
            }
            // Selecting all first makes the typed text replace the current caption instead of
            // adding to it.
            d->name_text->selectAll();
            QTest::keyClicks(d->name_text, text);
            QTest::mouseClick(text.isEmpty() ? d->Close : d->SaveClose, Qt::LeftButton);
            // If the dialog is still open, for example because the save was refused, it is
            // rejected so the test never waits on a modal loop.
            if (d->isVisible()) d->reject();
        });
    }
    void close() {
        QTest::mouseClick(w->Close, Qt::LeftButton);
        // Sending the deferred deletes makes a window removed through deleteLater go before
        // is_form_loaded is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void focus_url(int row) {
        QApplication::setActiveWindow(w);  // a closed dialog leaves no window active offscreen
        w->Web_url[size_t(row)]->setFocus();
        // Checks that the focus really moved, since the url fields' focus decides which link the
        // buttons act on.
        QCOMPARE(QApplication::focusWidget(), w->Web_url[size_t(row)]);
    }

    CoreFixture fx;
    std::unique_ptr<Shell> shell;
    MDIMain* mdi = nullptr;
    Research* w = nullptr;
};

} // namespace

class TstResearch : public QObject {
    Q_OBJECT

private slots:
    void default_links_and_closing_unchanged() {
        ResearchFixture f;
        // The default links number 15. The bar's maximum of 14 is one step per link, with a range
        // up to the count minus one, and six rows show at a time.
        QVERIFY(f.w->isVisible());
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Internet Research"));
        QVERIFY(f.w->Instruct_label->text().startsWith("The Internet is a great source of information. "));
        QCOMPARE(f.w->links.size(), 15);
        QCOMPARE(f.w->VScroll1->maximum(), 14);
        QCOMPARE(f.shown_captions().size(), 6);
        QCOMPARE(f.shown_captions().first(), QStringLiteral("Company SEC Filings"));
        // Closing with no change must leave custom_links as it was and must not create pref.dat.
        const QString before = f.fx.core->custom_links;
        f.close();
        QVERIFY(!f.shell->is_form_loaded("Research"));
        QCOMPARE(f.fx.core->custom_links, before);
        QVERIFY(!QFile::exists(f.fx.path("pref.dat")));
    }

    void empty_links_then_new() {
        // An empty text, as opposed to no argument, gives one empty slot. No row shows and the bar
        // has no range.
        ResearchFixture f(QString{});
        QCOMPARE(f.w->links.size(), 1);
        QVERIFY(f.w->links[0].empty);
        QVERIFY(f.shown_captions().isEmpty());
        QCOMPARE(f.w->VScroll1->maximum(), 0);
        f.answer_caption("My Broker");
        QTest::mouseClick(f.w->New_Button, Qt::LeftButton);
        QCOMPARE(f.shown_captions(), QStringList{"My Broker"});
        // Row 0 shows the new link (the free slot before it is skipped); its address is next.
        QCOMPARE(f.w->focusWidget(), f.w->Web_url[0]);
        // The row's Tag holds 1, the slot of the new link, because slot 0 is the empty one.
        QCOMPARE(f.w->Web_url[0]->property("Tag").toString(), QStringLiteral("1"));
        QTest::keyClicks(f.w->Web_url[0], "broker.example.com");
        // The description is typed with spaces around it and is kept trimmed, as "Orders".
        QTest::keyClicks(f.w->Web_details[0], " Orders ");
        f.close();
        QCOMPARE(f.fx.core->custom_links, links_text({{"My Broker", "broker.example.com", "Orders"}}));
        QVERIFY(QString::fromLatin1(read_file(f.fx.path("pref.dat"))).contains("broker.example.com"));
    }

    void empty_slots_are_skipped_and_renumbered() {
        // The empty second slot is skipped on screen. "Three" shows in row 1 but keeps slot index
        // 2 until saving renumbers it.
        ResearchFixture f(links_text({{"One", "one.example.com", "a"}, {}, {"Three", "three.example.com", "c"}}));
        QCOMPARE(f.shown_captions(), QStringList({"One", "Three"}));
        f.focus_url(1);
        QCOMPARE(f.w->focused_link_index, int16_t(2));
        QTest::keyClick(f.w->Web_url[1], Qt::Key_End);
        QTest::keyClicks(f.w->Web_url[1], "/x");
        // QWidget::close, used as the frame's close box does, must write the links back just as
        // the Close button does.
        QVERIFY(f.w->close());  // the frame's close box
        QVERIFY(!f.shell->is_form_loaded("Research"));
        QCOMPARE(f.fx.core->custom_links,
                 links_text({{"One", "one.example.com", "a"}, {"Three", "three.example.com/x", "c"}}));
    }

    void go_opens_web_addresses_data() {
        // Each row gives the typed address, the URL expected to open ("" for none) and the one box
        // expected ("" for none).
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("message");
        QTest::newRow("bare host") << "www.example.com" << "http://www.example.com" << "";
        QTest::newRow("http any case") << "HTTP://Example.com/a" << "http://example.com/a" << "";
        QTest::newRow("https kept") << "https://secure.example.com/q" << "https://secure.example.com/q" << "";
        QTest::newRow("host with port") << "localhost:8080/x" << "http://localhost:8080/x" << "";
        QTest::newRow("other scheme refused") << "ftp://files.example.com" << ""
                                              << "Warning: Not a web address. Not opened: ftp://files.example.com";
        QTest::newRow("too short") << "a.b" << ""
                                   << "Error: Please type in a valid web address in the field next to the button.";
    }
    void go_opens_web_addresses() {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        ResearchFixture f(links_text({{"Go", "", ""}}));
        QTest::keyClicks(f.w->Web_url[0], typed);
        QTest::mouseClick(f.w->Go_Button[0], Qt::LeftButton);
        // fx.shell.urls records every URL handed over to be opened.
        QCOMPARE(f.fx.shell.urls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty()) QCOMPARE(f.fx.shell.urls[0].toString(), opened);
        QCOMPARE(f.fx.messages.box_texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // A double-click on the address does the same.
        f.fx.messages.boxes.clear();
        QTest::mouseDClick(f.w->Web_url[0], Qt::LeftButton);
        QCOMPARE(f.fx.shell.urls.size(), opened.isEmpty() ? 0 : 2);
    }

    void captions_through_the_dialog() {
        ResearchFixture f(links_text(numbered(2)));
        // Blanks keep the dialog open; 60 characters become 50.
        bool stayed_open = false;
        // A blank caption is tried first and must keep the dialog open. The 60 x's are then saved
        // as 50.
        f.answer_caption(QString(60, u'x'), &stayed_open);
        QTest::mouseClick(f.w->New_Button, Qt::LeftButton);
        QVERIFY(stayed_open);
        // The new link goes at the end, as slot 2.
        QCOMPARE(f.w->links.size(), 3);
        QCOMPARE(f.w->links[2].button, QString(50, u'x'));
        // Cancel during New adds nothing.
        f.answer_caption(QString());
        QTest::mouseClick(f.w->New_Button, Qt::LeftButton);
        QCOMPARE(f.w->links.size(), 3);
        // Rename the focused link; cancel keeps the old caption.
        f.focus_url(1);
        f.answer_caption("Renamed");
        QTest::mouseClick(f.w->Edit_Button, Qt::LeftButton);
        QCOMPARE(f.w->Go_Button[1]->text(), QStringLiteral("Renamed"));
        QCOMPARE(f.w->links[1].button, QStringLiteral("Renamed"));
        f.focus_url(0);
        f.answer_caption(QString());
        QTest::mouseClick(f.w->Edit_Button, Qt::LeftButton);
        QCOMPARE(f.w->links[0].button, QStringLiteral("Site 0"));
        // An index outside the table is not touched, and no dialog comes up.
        f.w->focused_link_index = 40;
        f.answer_caption(QString());  // closes a dialog that should not come
        QTest::mouseClick(f.w->Edit_Button, Qt::LeftButton);
        QCOMPARE(f.w->links.size(), 3);
        QCoreApplication::processEvents();  // the unused answer, so that it cannot answer a later test's dialog
    }

    void delete_asks_and_closes_the_gap() {
        // Deleting asks first. A No answer, queued before the click, must leave all three rows
        // shown.
        ResearchFixture f(links_text(numbered(3)));
        f.focus_url(1);
        f.fx.messages.answers.enqueue(kAnswerNo);
        QTest::mouseClick(f.w->Delete_Button, Qt::LeftButton);
        QCOMPARE(f.fx.messages.questions.last().second, QStringLiteral("Are you sure you want to DELETE the 'Site 1' Button?"));
        // The question uses the stop style and names the caption of the focused link.
        QCOMPARE(f.fx.messages.styles.last(), kStyleStop);
        QCOMPARE(f.shown_captions().size(), 3);
        f.focus_url(1);
        f.fx.messages.answers.enqueue(kAnswerYes);
        QTest::mouseClick(f.w->Delete_Button, Qt::LeftButton);
        QCOMPARE(f.shown_captions(), QStringList({"Site 0", "Site 2"}));
        // After deleting, the focus goes to row 0's url field.
        QCOMPARE(QApplication::focusWidget(), f.w->Web_url[0]);
        f.close();
        const QList<QStringList> all = numbered(3);
        // The saved text has no gap: Site 2 is written as link 2.
        QCOMPARE(f.fx.core->custom_links, links_text({all[0], all[2]}));
    }

    void delete_asks_of_a_caption_from_outside_data() {
        // Each row gives a caption read from the preferences and the text expected between the
        // question's quotes.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("quoted");  // between the question's quotes
        const QString e = QString::fromUtf8("\u2026");
        // 100,000 c's show as their first 200 followed by an ellipsis.
        QTest::newRow("long") << QString(100000, u'c') << QString(200, u'c') + e;
        // The direction override shows as the percent-encoded UTF-8 bytes of the character, so the
        // rest of the question keeps its order.
        QTest::newRow("turned by a direction override") << QStringLiteral("\u202EResearch") << "%E2%80%AEResearch";
        // Each encoded pair "x%E2%80%A8" is 10 characters, so 20 pairs make the same 200-character
        // limit, followed by the ellipsis.
        QTest::newRow("of line separators") << (QStringLiteral("x") + QChar(0x2028)).repeated(150)
                                            << QStringLiteral("x%E2%80%A8").repeated(20) + e;
    }

    // A caption from the preferences file, of any length and whatever it holds, leaves the
    // question whole and in its own order.
    void delete_asks_of_a_caption_from_outside() {
        QFETCH(QString, caption);
        QFETCH(QString, quoted);
        QList<QStringList> links = numbered(2);
        links[1][0] = caption;
        ResearchFixture f(links_text(links));
        f.focus_url(1);
        f.fx.messages.answers.enqueue(kAnswerNo);
        QTest::mouseClick(f.w->Delete_Button, Qt::LeftButton);
        // Exactly one question is asked, with one No answer queued for it.
        QCOMPARE(f.fx.messages.questions.size(), 1);
        QCOMPARE(f.fx.messages.questions[0].second,
                 "Are you sure you want to DELETE the '" + quoted + QStringLiteral("' Button?"));
    }

    void page_keys_scroll_bar_and_wheel() {
        // Eight links with six rows. PageDown from the first row must bring Site 3 to the top and
        // set the bar to 3.
        ResearchFixture f(links_text(numbered(8)));
        f.focus_url(0);
        QTest::keyClick(f.w->Web_url[0], Qt::Key_PageDown);
        QCOMPARE(f.shown_captions().first(), QStringLiteral("Site 3"));
        QCOMPARE(f.w->VScroll1->value(), 3);
        // The key goes to whatever holds the focus after paging, since paging can move it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        QCOMPARE(f.shown_captions().first(), QStringLiteral("Site 0"));
        // One notch back over a description scrolls the links by one, forward back again.
        QWidget* d = f.w->Web_details[2];
        const QPoint at = d->rect().center();
        // An angleDelta of -120 is one notch back, which moves the bar forward by one link, from 0
        // to 1.
        QWheelEvent back(at, d->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(d, &back);
        QCOMPARE(f.w->VScroll1->value(), 1);
        QCOMPARE(f.shown_captions().first(), QStringLiteral("Site 1"));
        // +240 is two notches forward. From 1, the bar stops at its minimum of 0.
        QWheelEvent forward(at, d->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                            Qt::NoScrollPhase, false);
        QApplication::sendEvent(d, &forward);
        QCOMPARE(f.w->VScroll1->value(), 0);
        // Over the bar itself the step is one link as well.
        QWheelEvent on_bar(QPoint(2, 2), f.w->VScroll1->mapToGlobal(QPoint(2, 2)), QPoint(), QPoint(0, -120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // A wheel over the bar also steps one link per notch, not a page.
        QApplication::sendEvent(f.w->VScroll1, &on_bar);
        QCOMPARE(f.w->VScroll1->value(), 1);
    }

    // A tag of pref.dat's keys in a caption, an address or a description would break the
    // file the links are kept in: it is refused where it is typed, and what was kept reads
    // back as it was after the window closes.
    void tags_typed_into_a_link_are_refused() {
        // A caption holding a closing link tag is refused whole, and the old caption stays.
        ResearchFixture f(links_text(numbered(2)));
        f.focus_url(1);
        f.answer_caption("Mine<\\link2>");
        QTest::mouseClick(f.w->Edit_Button, Qt::LeftButton);
        QCOMPARE(f.w->links[1].button, QStringLiteral("Site 1"));
        // Typed on, the '>' that would close a tag is not taken.
        f.focus_url(0);
        QTest::keyClick(f.w->Web_url[0], Qt::Key_End);
        // Typed key by key, only the '>' is dropped, so "<chartperiod" followed by x stays in the
        // address.
        QTest::keyClicks(f.w->Web_url[0], "/<chartperiod>x");
        QCOMPARE(f.w->Web_url[0]->text(), QStringLiteral("site0.example.com/<chartperiodx"));
        // Pasted whole, none of it is taken.
        f.w->Web_details[1]->setFocus();
        f.w->Web_details[1]->end(false);
        // Inserted at once, the whole text is refused, and the description stays as it was.
        f.w->Web_details[1]->insert(" <\\desc1> more");
        QCOMPARE(f.w->Web_details[1]->text(), QStringLiteral("About 1"));
        const QStringList boxes = f.fx.messages.box_texts();
        // Each of the three refusals raises its own box, quoting the tag it refused.
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes.filter("Error: A research link cannot hold the text ").size(), 3);
        QVERIFY(boxes[0].contains("<\\link2>") && boxes[1].contains("<chartperiod>") && boxes[2].contains("<\\desc1>"));

        // The links are copied before closing. The core is then restarted from pref.dat, and a new
        // shell reads them back.
        const QVector<ResearchLink> kept = f.w->links;
        f.close();
        f.shell.reset();
        f.fx.restart();
        // chartperiod reads back as "1 Year", so the typed text did not reach that key in the
        // file.
        QCOMPARE(f.fx.core->chartperiod, QStringLiteral("1 Year"));
        Shell again(*f.fx.core);
        register_market_windows(again);
        auto* w = again.window_as<Research>(QStringLiteral("Research"));
        QCOMPARE(w->links.size(), kept.size());
        for (qsizetype i = 0; i < kept.size(); ++i) {
            QCOMPARE(w->links[i].button, kept[i].button);
            QCOMPARE(w->links[i].link, kept[i].link);
            QCOMPARE(w->links[i].desc, kept[i].desc);
        }
        QCOMPARE(w->links[0].link, QStringLiteral("site0.example.com/<chartperiodx"));
    }

    void damaged_links_text_data() {
        // Each row gives a damaged or unusual links text, the number of slots expected and the
        // captions of the rows shown.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("slot_count");
        QTest::addColumn<QStringList>("first_captions");
        // All 100 links are read, and the first six show.
        QTest::newRow("100 links") << links_text(numbered(100)) << 100
                                   << QStringList({"Site 0", "Site 1", "Site 2", "Site 3", "Site 4", "Site 5"});
        // Angle brackets and ampersands in a caption show as plain text.
        QTest::newRow("angle brackets") << links_text({{"<b>Bold</b> & >", "x.example.com", "a < b > c"}}) << 1
                                        << QStringList{"<b>Bold</b> & >"};
        // A count far above the tags present gives only the two links that exist.
        QTest::newRow("count far too high") << links_text(numbered(2), 99999999) << 2
                                            << QStringList({"Site 0", "Site 1"});
        // A negative count gives one empty slot and no row.
        QTest::newRow("negative count") << links_text(numbered(2), -5) << 1 << QStringList();
        // button1 lacks its closing tag, so its caption comes out empty, while link 2 still reads
        // as "Fine".
        QTest::newRow("closing tag missing")
            << make_tag("numlinks", "2") + "<button1>Broken<link1>a.example.com<\\link1>" +
                   make_tag("button2", "Fine") + make_tag("link2", "b.example.com")
            << 2 << QStringList({"", "Fine"});
    }
    void damaged_links_text() {
        QFETCH(QString, text);
        QFETCH(int, slot_count);
        QFETCH(QStringList, first_captions);
        ResearchFixture f(text);
        QCOMPARE(f.w->links.size(), slot_count);
        QCOMPARE(f.shown_captions(), first_captions);
        QVERIFY(f.fx.messages.boxes.isEmpty());
        // A change writes back what was read, in the tagged form, and reads back the same.
        if (first_captions.isEmpty()) return;
        f.focus_url(0);
        QTest::keyClick(f.w->Web_url[0], Qt::Key_End);
        // Adding "/" makes a change, so closing writes the links back.
        QTest::keyClicks(f.w->Web_url[0], "/");
        const QVector<ResearchLink> before = f.w->links;
        f.close();
        f.shell.reset();
        f.fx.restart();
        Shell again(*f.fx.core);
        register_market_windows(again);
        auto* w = again.window_as<Research>(QStringLiteral("Research"));
        // j counts only the non-empty slots, since saving drops empty ones and renumbers the rest.
        int j = 0;
        for (const ResearchLink& l : before) {
            if (l.empty) continue;
            QCOMPARE(w->links[j].button, l.button);
            QCOMPARE(w->links[j].link, l.link);
            QCOMPARE(w->links[j].desc, l.desc);
            ++j;
        }
    }

    // Opening reads every link once: four times the links take about four times as long,
    // not sixteen. Up to 10,000 short links, a full pref.dat's worth.
    void opening_time_grows_with_the_links() {
        // Both texts are built before timing, so only the opening is measured.
        const QString texts[2] = {links_text(numbered(2500)), links_text(numbered(10000))};
        bool all_read = true;
        const Growth g = measure_growth([&](bool large) {
            CoreFixture fx;
            fx.start();
            fx.core->custom_links = texts[large];
            Shell shell(*fx.core);
            register_market_windows(shell);
            shell.end_program = [] {};
            shell.mdi()->menu_item(QStringLiteral("mnuWeb"))->trigger();
            // Each run must read every link: 10,000 for the large case and 2,500 for the small
            // one.
            all_read = all_read &&
                       shell.window_as<Research>(QStringLiteral("Research"))->links.size() == (large ? 10000 : 2500);
        }, 3);
        qInfo("10,000 against 2,500 links: %s", qPrintable(g.text()));
        QVERIFY(all_read);
        // Four times the links must cost under eight times as long. Reading each link once gives
        // about 4, and reading the whole text once per link gives about 16.
        QVERIFY2(g.ratio() < 8, qPrintable(g.text()));
    }
};

QTEST_MAIN(TstResearch)
#include "tst_research.moc"
