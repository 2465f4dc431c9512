// The web page editor with a real browser pane on pages of a loopback server: the
// capture to disk end to end, the checks, a failed navigation, Cancel during a capture,
// the news hand-off's names, local files and reopening.
#include "platform/qt_platform.h"
#include "references/savewebpage.h"
#include "references_fixture.h"
#include "support/loopback_http.h"
#include "support/page_world.h"
#include "support/webengine_test_main.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWindow>

using namespace qb;
using namespace qb::test;

namespace {

const QByteArray kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x00\x00\x00\x00\x00,"
                      "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                      43);
const QByteArray kJpg("\xff\xd8\xff\xe0\x00\x10JFIF not really a picture \x00\x01\xff\xd9", 34);

// A 3 by 2 PNG, a 1 by 1 WebP and a 5 by 4 SVG that the pane draws.
QByteArray png_picture() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
const QByteArray kWebp = QByteArray::fromBase64("UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA==");
const QByteArray kSvg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"5\" height=\"4\">"
                        "<rect width=\"5\" height=\"4\" fill=\"blue\"/></svg>";


// A page that gives itself away when a script of it runs: each script asks the server for
// /ran?<name>-<protocol> and marks the document element (whose own attributes a capture
// does not keep); two of them read local files and say so. Without scripts it still tries
// to show local files in frames and a local style sheet. Its own picture is logo.gif.
QByteArray hostile_page(const LoopbackHttp& server) {
    const QString ran = server.url("/ran?");
    // The report names the page's kind by its protocol: a live page's late reports are no
    // kept page's.
    auto act = [&](const QString& name, const QString& window = "window") {
        return "new Image().src='" + ran + name + "-' + " + window + ".location.protocol;" + window +
               ".document.documentElement.setAttribute('data-ran-" + name + "','')";
    };
    const QString page =
        "<html><head><title>Hostile</title><link rel=\"stylesheet\" href=\"../secret.css\">"
        "<script>" + act("script") + "</script></head>"
        "<body onload=\"" + act("onload") +
        ";fetch('../entries.dat').then(r => r.ok ? r.text() : Promise.reject()).then(t => {" + act("read-entries") + "});"
        "var x = new XMLHttpRequest(); x.onload = function () {" + act("read-passwd") + "};"
        "x.open('GET', 'file:///etc/passwd'); x.send()\">"
        "<h1>Kept</h1><img id=\"own\" src=\"logo.gif\"><img src=\"missing.gif\" onerror=\"" + act("onerror") + "\">"
        "<svg width=\"1\" height=\"1\" onload=\"" + act("svg") + "\"></svg>"
        "<details open ontoggle=\"" + act("ontoggle") + "\"><summary>s</summary>d</details>"
        "<iframe src=\"javascript:" + act("javascript-frame", "parent") + ";void 0\"></iframe>"
        "<iframe srcdoc=\"&lt;script&gt;" + act("srcdoc", "parent") + "&lt;/script&gt;\"></iframe>"
        "<iframe src=\"" + server.url("/frame.htm") + "\"></iframe>"
        "<iframe src=\"../secret.txt\"></iframe><iframe src=\"file:///etc/passwd\"></iframe>"
        "<a id=\"go\" href=\"javascript:" + act("javascript-link") + ";void 0\">go</a></body></html>";
    return page.toUtf8();
}
const QStringList kHostileScripts = {"onload", "onerror", "svg", "ontoggle", "javascript-frame", "srcdoc",
                                     "remote-frame", "javascript-link"};

// What the page shows of local files other than its pictures.
const QString kLocalReads = QStringLiteral(R"js((function () {
  var found = [];
  document.querySelectorAll('iframe').forEach(function (f) {
    try {
      var d = f.contentDocument;
      if (d && d.documentElement && /SECRET-MARK|root:/.test(d.documentElement.textContent))
        found.push('frame ' + f.getAttribute('src'));
    } catch (e) {}
  });
  if (getComputedStyle(document.body).color == 'rgb(1, 2, 3)') found.push('style sheet');
  if (/SECRET-MARK/.test(document.documentElement.textContent)) found.push('the page itself');
  return found;
})())js");
const QString kMarks = QStringLiteral(
    "Array.from(document.documentElement.attributes).map(a => a.name).filter(n => n.startsWith('data-ran-'))");

// The names the server was asked for under /ran, in order.
QStringList ran(const LoopbackHttp& server) {
    QStringList names;
    for (const QString& r : server.requests)
        if (r.startsWith("/ran?")) names << r.mid(5);
    return names;
}

SaveWebPage* open_new(ReferencesFixture& f) {
    f.press(button_web_page);
    return f.window<SaveWebPage>("SaveWebPage");
}

bool wait_for_load(SaveWebPage* e, QSignalSpy& spy) {
    return spy.wait(30000) && e->WebBrowser1->page() != nullptr;
}

// Types an address and Enter, and waits for the page.
bool go_to(SaveWebPage* e, const QString& address, bool* ok = nullptr) {
    QSignalSpy spy(e->WebBrowser1, &QWebEngineView::loadFinished);
    e->Web_address->setFocus();
    QTest::keyClicks(e->Web_address, address);
    QTest::keyClick(e->Web_address, Qt::Key_Return);
    if (!wait_for_load(e, spy)) return false;
    if (ok) *ok = spy.last().value(0).toBool();
    return true;
}

// A file outside the program folder, which no pane may show.
struct OutsideSecret {
    QTemporaryDir dir;
    const QString path = dir.filePath("secret.txt");
    OutsideSecret() { write_file(path, "SECRET-MARK"); }
};

// What a pane shows, told in the log; it must hold nothing of the secret or of the system's
// accounts.
QString shown_in(QWebEngineView* view) {
    const QString shown =
        evaluate(view, "document.title + ': ' + (document.body ? document.body.textContent : '')").toString();
    qInfo("the pane shows %s: \"%s\"", qPrintable(view->url().toString()), qPrintable(shown.simplified().left(60)));
    return shown;
}
bool holds_a_file(const QString& shown) { return shown.contains("SECRET-MARK") || shown.contains("root:"); }

// What the pane shows in place of an entry's page that is not on this computer.
QString not_here(const QString& address) { return "The web page of this entry is not on this computer:\n\n" + address; }
QString words_in(QWebEngineView* view) {
    return evaluate(view, "document.body ? document.body.innerText.trim() : ''").toString();
}

// Stores a new Web Page entry of Acme at this address, as another program folder's
// records may hold it.
bool store_web_entry(Core& c, const QString& address) {
    SummaryEntry* entry = start_new_entry(c);
    if (!entry) return false;
    entry->transaction = "Web Page";
    entry->security = "Acme";
    entry->web.present = kTrue;
    entry->web.address = address;
    entry->web.reference_name = "page";
    return c.save_entry();
}

// Starts again and opens the last entry from the list, as F4 does; waits for its page.
// loaded: whether the page loaded. forget: a server whose requests until then are dropped.
SaveWebPage* open_after_restart(ReferencesFixture& f, bool* loaded = nullptr, LoopbackHttp* forget = nullptr) {
    f.restart();
    if (forget) forget->requests.clear();
    SaveWebPage* back = f.window<SaveWebPage>("SaveWebPage");
    QSignalSpy spy(back->WebBrowser1, &QWebEngineView::loadFinished);
    f.open_entry(f.last_live_entry());
    if (!spy.wait(30000)) return nullptr;
    if (loaded) *loaded = spy.last().value(0).toBool();
    return back;
}

// Stores an entry at this address, starts again and opens it; waits for its page.
SaveWebPage* reopen_entry(ReferencesFixture& f, const QString& address, bool* loaded = nullptr) {
    if (!store_web_entry(f.core(), address)) return nullptr;
    return open_after_restart(f, loaded);
}

// Reopens an entry for a page of this markup kept in Acme.
SaveWebPage* reopen_kept_page(ReferencesFixture& f, const QByteArray& markup) {
    const QString path = f.fx.path("Acme/page.htm");
    QDir().mkpath(f.fx.path("Acme"));
    write_file(path, markup);
    SaveWebPage* back = reopen_entry(f, path);
    if (!back || back->WebBrowser1->url() != QUrl::fromLocalFile(path)) return nullptr;
    return back;
}

} // namespace

class TestSaveWebPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SaveWebPage::start_page = QStringLiteral("about:blank"); }
    void first_pane_keeps_the_frame_window();
    void capture_end_to_end_and_reopen();
    void saved_page_reads_as_the_live_page();
    void saved_pictures_show_after_a_restart();
    void kept_page_opens_where_its_folder_is_now_data();
    void kept_page_opens_where_its_folder_is_now();
    void kept_page_runs_no_script_and_reads_no_local_file_data();
    void kept_page_runs_no_script_and_reads_no_local_file();
    void the_capture_tells_the_page_nothing_data();
    void the_capture_tells_the_page_nothing();
    void kept_page_shows_what_was_seen_and_stays_data();
    void kept_page_shows_what_was_seen_and_stays();
    void page_from_disk_leads_to_no_other_local_file_data();
    void page_from_disk_leads_to_no_other_local_file();
    void a_click_in_a_page_hands_the_desktop_nothing_data();
    void a_click_in_a_page_hands_the_desktop_nothing();
    void a_page_by_itself_hands_the_desktop_nothing_data();
    void a_page_by_itself_hands_the_desktop_nothing();
    void each_box_names_the_click_that_caused_it_data();
    void each_box_names_the_click_that_caused_it();
    void a_link_for_a_new_window_opens_its_page_in_the_pane_data();
    void a_link_for_a_new_window_opens_its_page_in_the_pane();
    void a_kept_page_leads_to_no_other_local_file_by_a_click_data();
    void a_kept_page_leads_to_no_other_local_file_by_a_click();
    void a_stored_address_opens_no_file_but_a_kept_page_data();
    void a_stored_address_opens_no_file_but_a_kept_page();
    void a_stored_address_loads_only_a_web_page_or_a_kept_page_data();
    void a_stored_address_loads_only_a_web_page_or_a_kept_page();
    void a_kept_page_after_one_not_shown_runs_no_script();
    void a_typed_address_without_a_scheme_goes_to_the_site_data();
    void a_typed_address_without_a_scheme_goes_to_the_site();
    void the_address_line_takes_a_site_by_its_host_data();
    void the_address_line_takes_a_site_by_its_host();
    void a_kept_page_link_to_its_own_file_shows_that_file_again_data();
    void a_kept_page_link_to_its_own_file_shows_that_file_again();
    void a_kept_page_shows_no_picture_from_outside_its_folder();
    void no_menu_action_or_alt_click_reads_a_file_data();
    void no_menu_action_or_alt_click_reads_a_file();
    void checks_data();
    void checks();
    void long_page_path_is_refused();
    void unloadable_page_asks_to_store_without_it_data();
    void unloadable_page_asks_to_store_without_it();
    void unwritten_page_asks_to_store_without_it_data();
    void unwritten_page_asks_to_store_without_it();
    void cancel_during_capture_stores_nothing();
    void news_hand_off_names();
    void a_file_is_not_kept_and_asked_about_data();
    void a_file_is_not_kept_and_asked_about();
    void failed_save_keeps_the_page_for_a_retry();
};

// Nothing of Qt Quick is made before the first pane: it would cost memory at every start.
// The pane makes the frame a new native window; under a window manager that one stands
// where the frame stood, and the window the user was in is active again.
void TestSaveWebPage::first_pane_keeps_the_frame_window() {
    ReferencesFixture f;
    auto quick_widgets = [&f] {
        int n = 0;
        for (QWidget* w : f.mdi->findChildren<QWidget*>())
            if (w->inherits("QQuickWidget")) ++n;
        return n;
    };
    QTRY_VERIFY(f.mdi->windowHandle() && f.mdi->windowHandle()->isExposed());
    QCOMPARE(quick_widgets(), 0);
    const QRect frame = f.mdi->frameGeometry();
    const bool was_active = f.mdi->isActiveWindow();
    SaveWebPage* e = open_new(f);
    QSignalSpy loaded(e->WebBrowser1, &QWebEngineView::loadFinished);
    QVERIFY(loaded.wait(30000));
    QVERIFY(quick_widgets() > 0);
    QTRY_VERIFY(f.mdi->windowHandle()->isExposed());
    QTest::qWait(300);
    QCOMPARE(f.mdi->frameGeometry(), frame);
    if (!was_active) return;
    // The editor's first field has the keyboard, and shows it.
    QTRY_VERIFY(f.mdi->isActiveWindow());
    QVERIFY(e->security_name->hasFocus());
    QTRY_COMPARE(e->security_name->palette().color(QPalette::Base), QColor(255, 255, 0));
}

void TestSaveWebPage::capture_end_to_end_and_reopen() {
    LoopbackHttp server;
    const QByteArray page =
        "<html><head><title>Article</title></head><body><h1>News</h1><img src=\"/img/logo.gif\"><p>Caf\xc3\xa9 "
        "\xe2\x82\xac 5</p><img src=\"/img/logo.gif\"><img src=\"/img/photo.jpg\"><img src=\"/img/chart.png\">"
        "<script>var n = 1;</script><object data=\"x\"></object><input type=\"image\" src=\"/img/logo.gif\">"
        "<SCRIPT>var m = 2;</SCRIPT></body></html>";
    server.route("/article.htm", page, "text/html; charset=utf-8");
    server.route("/img/logo.gif", kGif, "image/gif");
    server.route("/img/photo.jpg", kJpg, "image/jpeg");
    server.route("/img/chart.png", png_picture(), "image/png");
    ReferencesFixture f;
    QtHttpTransport real;
    f.fx.http.pass_to = &real;
    SaveWebPage* e = open_new(f);
    QVERIFY(e->isVisible());
    QCOMPARE(f.core().current_screen, int(screen_new_web_page));
    QCOMPARE(e->Web_address->text(), e->link_placeholder);
    QVERIFY(e->Web_address->font().italic());
    QVERIFY(!e->is_modified());
    f.type(e->security_name, "Acme Corp");
    QTest::keyClick(e->security_name, Qt::Key_Return);
    QVERIFY(e->security_price->hasFocus());
    QVERIFY(go_to(e, server.url("/article.htm")));
    QTRY_COMPARE(e->Web_address->text(), server.url("/article.htm"));
    QVERIFY(!e->Web_address->font().italic());
    QVERIFY(e->Your_reference_name->hasFocus());
    QTest::keyClicks(e->Your_reference_name, "Q3: article?");
    // While the page is kept, the note about it stands centred over the frame.
    f.mdi->move(3, 20);
    QStringList notes;
    f.fx.http.during_get = [&](const QUrl&) {
        QWidget* wait = f.shell->loaded_window("UserUpdate");
        const QPoint off = wait->frameGeometry().center() - f.mdi->frameGeometry().center();
        const bool centred = std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
        notes << QStringLiteral("%1 %2 %3")
                     .arg(wait->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                          wait->findChild<QLabel*>("Label1")->text(),
                          centred ? QStringLiteral("over the frame") : QStringLiteral("off by %1,%2").arg(off.x()).arg(off.y()));
    };
    f.save();
    f.fx.http.during_get = nullptr;
    QCOMPARE(notes.size(), 3);  // the GIF, the JPEG and the PNG
    for (const QString& note : notes) QCOMPARE(note, QStringLiteral("shown Please Wait. Web Page being Saved. over the frame"));

    Core& c = f.core();
    const QString folder = f.fx.path("Acme Corp/");
    const QString page_path = folder + "Q3  article.htm";
    QCOMPARE(c.current_screen, int(screen_edit_web_page));
    QCOMPARE(c.current_entry.mode, int(mode_edit));
    QVERIFY(!e->is_modified());
    QVERIFY(!e->is_saving());
    QCOMPARE(e->Web_address->text(), page_path);
    QVERIFY(e->Web_address->isReadOnly());
    // Each picture once through the program's transport.
    QStringList asked;
    for (const QUrl& u : f.fx.http.requests) asked << u.path();
    QCOMPARE(asked, QStringList({"/img/logo.gif", "/img/photo.jpg", "/img/chart.png"}));
    QCOMPARE(read_file(folder + "logo.gif"), kGif);
    QCOMPARE(read_file(folder + "photo.jpg"), kJpg);
    QCOMPARE(read_file(folder + "chart.png"), png_picture());
    auto local = [&](const char* name) { return QString::fromLatin1(name); };
    const QString expected = "<head><title>Article</title></head><body><h1>News</h1><img src=\"" + local("logo.gif") +
                             "\"><p>Caf&#233; &#8364; 5</p><img src=\"" + local("logo.gif") + "\"><img src=\"" +
                             local("photo.jpg") + "\"><img src=\"" + local("chart.png") + "\"><input type=\"image\" src=\"" +
                             local("logo.gif") + "\"></body>\r\n";
    QCOMPARE(QString::fromLatin1(read_file(page_path)), expected);
    const SummaryEntry& s = c.SummaryData[c.current_entry.index];
    QCOMPARE(s.transaction, QString("Web Page"));
    QCOMPARE(s.web.present, kTrue);
    QCOMPARE(s.web.address, page_path);
    QCOMPARE(s.web.reference_name, QString("Q3  article"));
    QCOMPARE(s.security, QString("Acme Corp"));
    QCOMPARE(f.fx.messages.box_texts(), QStringList());

    // After a fresh load the record reads back exactly: writing it again changes no byte.
    const QByteArray stored = read_file(f.fx.path("entries.dat"));
    f.restart();
    Core& r = f.core();
    const int32_t index = f.last_live_entry();
    QVERIFY(index >= 0);
    SaveWebPage* back = f.window<SaveWebPage>("SaveWebPage");
    QSignalSpy loaded(back->WebBrowser1, &QWebEngineView::loadFinished);
    f.open_entry(index);
    QCOMPARE(r.current_screen, int(screen_edit_web_page));
    QVERIFY(loaded.wait(30000));
    QCOMPARE(back->WebBrowser1->url(), QUrl::fromLocalFile(page_path));
    QVERIFY(back->Web_address->isReadOnly());
    QCOMPARE(back->Your_reference_name->text(), QString("Q3  article"));
    QVERIFY(r.save_entry());
    QCOMPARE(read_file(f.fx.path("entries.dat")), stored);

    // A changed reference name is stored; the saved file keeps its name and place.
    back->Your_reference_name->setFocus();
    QTest::keyClicks(back->Your_reference_name, " v2");
    f.save();
    QCOMPARE(r.SummaryData[index].web.reference_name, QString("Q3  article v2"));
    QCOMPARE(r.SummaryData[index].web.address, page_path);
    QVERIFY(QFile::exists(page_path));
}

// A page that declares UTF-8, with letters beyond ASCII in its title, text, attributes and
// style sheet, shows the same text when its saved copy is opened after a restart.
void TestSaveWebPage::saved_page_reads_as_the_live_page() {
    LoopbackHttp server;
    const QString page = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>B\u00f6rse f\u00fcr Sie</title>"
        "<style>.gr\u00f6\u00dfe { color: rgb(1, 2, 3) } #t::after { content: \" \u20ac \U0001F600\" }</style></head>"
        "<body><h1>B\u00f6rsenkurse f\u00fcr Sie</h1><p id=\"t\" title=\"f\u00fcr Sie \u20ac\">8,294 \u20ac \U0001F600 "
        "\u201eso\u201c</p><p class=\"gr\u00f6\u00dfe\">Gr\u00f6\u00dfe</p></body></html>");
    server.route("/kurse.htm", page.toUtf8(), "text/html; charset=utf-8");
    const QString shown = QStringLiteral(
        "[document.title, document.querySelector('h1').textContent, document.getElementById('t').textContent,"
        " document.getElementById('t').title, getComputedStyle(document.getElementById('t'), '::after').content,"
        " (document.querySelector('.gr\u00f6\u00dfe') ? getComputedStyle(document.querySelector('.gr\u00f6\u00dfe')).color"
        " : 'no such class')]");
    ReferencesFixture f;
    SaveWebPage* e = open_new(f);
    f.type(e->security_name, "Acme");
    QVERIFY(go_to(e, server.url("/kurse.htm")));
    const QStringList live = evaluate(e->WebBrowser1, shown).toStringList();
    QCOMPARE(live, QStringList({QStringLiteral("B\u00f6rse f\u00fcr Sie"), QStringLiteral("B\u00f6rsenkurse f\u00fcr Sie"),
                                QStringLiteral("8,294 \u20ac \U0001F600 \u201eso\u201c"), QStringLiteral("f\u00fcr Sie \u20ac"),
                                QStringLiteral("\" \u20ac \U0001F600\""), QStringLiteral("rgb(1, 2, 3)")}));
    e->Your_reference_name->setText("kurse");
    f.save();
    QCOMPARE(f.core().current_screen, int(screen_edit_web_page));
    const QByteArray file = read_file(f.fx.path("Acme/kurse.htm"));
    QVERIFY(file.contains("<meta charset=\"UTF-8\">"));

    SaveWebPage* back = open_after_restart(f);
    QVERIFY(back);
    QCOMPARE(back->WebBrowser1->url(), QUrl::fromLocalFile(f.fx.path("Acme/kurse.htm")));
    QCOMPARE(evaluate(back->WebBrowser1, shown).toStringList(), live);

    // A page in the Windows code page, without a charset, reads as it did.
    write_file(f.fx.path("Acme/older.htm"), "<head><title>B\xf6rse</title></head><body>f\xfcr Sie 8,294 \x80</body>\r\n");
    QVERIFY(store_web_entry(f.core(), f.fx.path("Acme/older.htm")));
    QSignalSpy older(back->WebBrowser1, &QWebEngineView::loadFinished);
    f.open_entry(f.last_live_entry());
    QVERIFY(older.wait(30000));
    QCOMPARE(evaluate(back->WebBrowser1, "[document.title, document.body.textContent]").toStringList(),
             QStringList({QStringLiteral("B\u00f6rse"), QStringLiteral("f\u00fcr Sie 8,294 \u20ac\n")}));
}

// PNG, WebP and SVG pictures are kept with GIF ones and drawn from their files after a
// restart; a picture that could not be had keeps its address on the page, one held in the
// page itself keeps showing, and one without an address gets none.
void TestSaveWebPage::saved_pictures_show_after_a_restart() {
    LoopbackHttp server;
    const QByteArray inline_gif = "data:image/gif;base64," + kGif.toBase64();
    server.route("/pics.htm", "<html><head><title>Pictures</title></head><body><img src=\"/i/a.png\"><img src=\"/i/b.webp\">"
                              "<img src=\"/i/c.svg\"><img src=\"/i/d.gif\"><img src=\"/i/gone.png\"><img src=\"" +
                                  inline_gif + "\"><img alt=\"no address\"></body></html>");
    server.route("/i/a.png", png_picture(), "image/png");
    server.route("/i/b.webp", kWebp, "image/webp");
    server.route("/i/c.svg", kSvg, "image/svg+xml");
    server.route("/i/d.gif", kGif, "image/gif");
    server.route("/i/gone.png", LoopbackHttp::Reply{404, "text/html", "<html>Not Found</html>", false});
    ReferencesFixture f;
    QtHttpTransport real;
    f.fx.http.pass_to = &real;
    SaveWebPage* e = open_new(f);
    f.type(e->security_name, "Acme");
    QVERIFY(go_to(e, server.url("/pics.htm")));
    e->Your_reference_name->setText("pics");
    f.save();
    QCOMPARE(f.core().current_screen, int(screen_edit_web_page));
    const QString folder = f.fx.path("Acme/");
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList({"a.png", "b.webp", "c.svg", "d.gif", "pics.htm"}));
    QCOMPARE(read_file(folder + "a.png"), png_picture());
    QCOMPARE(read_file(folder + "b.webp"), kWebp);
    QCOMPARE(read_file(folder + "c.svg"), kSvg);
    QCOMPARE(f.fx.messages.box_texts(),
             QStringList{"Error: Unable to save image" + folder + "gone.png in the web page. Error: The picture could not be downloaded from " +
                         server.url("/i/gone.png")});

    SaveWebPage* back = open_after_restart(f);
    QVERIFY(back);
    auto file = [&](const char* name) { return QString::fromLatin1(name); };
    const QStringList expected = {file("a.png") + " 3", file("b.webp") + " 1", file("c.svg") + " 5", file("d.gif") + " 1",
                                  server.url("/i/gone.png") + " 0", inline_gif + " 1", "null 0"};
    QCOMPARE(evaluate(back->WebBrowser1, "Array.from(document.images).map(i => i.getAttribute('src') + ' ' + i.naturalWidth)")
                 .toStringList(),
             expected);
}

void TestSaveWebPage::kept_page_opens_where_its_folder_is_now_data() {
    QTest::addColumn<QString>("kept");  // how the page and its entry came to be
    QTest::newRow("kept, then the program folder moved") << "moved";
    QTest::newRow("kept with file addresses before the folder moved") << "file addresses";
    QTest::newRow("kept on Windows") << "Windows";
}

// Pages move with their folder: the entry's record names the page where it was kept, and
// the page of that folder and name in today's program folder opens with its pictures. The
// record stays as it was.
void TestSaveWebPage::kept_page_opens_where_its_folder_is_now() {
    QFETCH(QString, kept);
    LoopbackHttp server;
    server.route("/a.htm", "<html><head><title>Article</title></head><body><img src=\"/i/a.png\"><img src=\"/i/d.gif\"></body></html>");
    server.route("/i/a.png", png_picture(), "image/png");
    server.route("/i/d.gif", kGif, "image/gif");
    ReferencesFixture f("before");
    QtHttpTransport real;
    f.fx.http.pass_to = &real;
    Core* c = &f.core();
    QString stored;
    if (kept == "moved") {
        SaveWebPage* e = open_new(f);
        f.type(e->security_name, "Acme");
        QVERIFY(go_to(e, server.url("/a.htm")));
        e->Your_reference_name->setText("page");
        f.save();
        QCOMPARE(c->current_screen, int(screen_edit_web_page));
        stored = c->current_entry.entry.web.address;
        QCOMPARE(stored, f.fx.path("before/Acme/page.htm"));
    } else {
        // A page kept with file addresses, or on Windows, written where it now is, and its record.
        const bool windows = kept == "Windows";
        stored = windows ? "C:\\Program Files\\Quorbelix\\Acme\\page.htm" : f.fx.path("earlier/Acme/page.htm");
        auto picture = [&](const char* name) {
            return windows ? QString("C:\\Program Files\\Quorbelix\\Acme\\") + name
                           : QString::fromUtf8(QUrl::fromLocalFile(f.fx.path("earlier/Acme/") + name).toEncoded());
        };
        QDir().mkpath(f.fx.path("before/Acme"));
        write_file(f.fx.path("before/Acme/page.htm"), ("<head><title>Article</title></head><body><img src=\"" + picture("a.png") +
                                                       "\"><img src=\"" + picture("d.gif") + "\"></body>\r\n").toUtf8());
        write_file(f.fx.path("before/Acme/a.png"), png_picture());
        write_file(f.fx.path("before/Acme/d.gif"), kGif);
        QVERIFY(store_web_entry(*c, stored));
    }
    const QByteArray records = read_file(f.fx.path("before/entries.dat"));

    // The program starts again from the folder's new place.
    f.shell.reset();
    f.fx.core.reset();
    QVERIFY(QDir().rename(f.fx.path("before"), f.fx.path("after")));
    f.fx.core = std::make_unique<Core>(f.fx.path("after"), f.fx.platform());
    f.fx.start();
    f.open_shell();
    c = &f.core();
    SaveWebPage* back = f.window<SaveWebPage>("SaveWebPage");
    QSignalSpy loaded(back->WebBrowser1, &QWebEngineView::loadFinished);
    f.open_entry(f.last_live_entry());
    QVERIFY(loaded.wait(30000));
    QVERIFY(loaded.last().value(0).toBool());
    QCOMPARE(back->WebBrowser1->url(), QUrl::fromLocalFile(f.fx.path("after/Acme/page.htm")));
    QCOMPARE(evaluate(back->WebBrowser1, "document.title").toString(), QString("Article"));
    // (The engine reads a picture named by a Windows path as an address of a scheme "c:".)
    if (kept != "Windows")
        QTRY_COMPARE(evaluate(back->WebBrowser1, "Array.from(document.images).map(i => i.naturalWidth).join(' ')")
                         .toString(),
                     QString("3 1"));
    QCOMPARE(c->SummaryData[c->current_entry.index].web.address, stored);
    QVERIFY(c->save_entry());
    QCOMPARE(read_file(f.fx.path("after/entries.dat")), records);
    QCOMPARE(f.fx.messages.box_texts(), QStringList());
}

void TestSaveWebPage::kept_page_runs_no_script_and_reads_no_local_file_data() {
    QTest::addColumn<bool>("captured");
    QTest::newRow("kept by a capture") << true;
    QTest::newRow("copied into the folder as it is") << false;
}

// A kept page was written by a web site. Reopened from disk after a restart, it runs none
// of its scripts (script blocks, event handlers, javascript: addresses, frames) and shows
// no local file but its own picture. Live, the same page runs them all and reads no local
// file.
void TestSaveWebPage::kept_page_runs_no_script_and_reads_no_local_file() {
    QFETCH(bool, captured);
    LoopbackHttp server;
    const QByteArray page = hostile_page(server);
    server.route("/hostile.htm", page);
    server.route("/logo.gif", kGif, "image/gif");
    server.route("/frame.htm", "<html><body><script>new Image().src = '/ran?remote-frame';</script></body></html>");
    ReferencesFixture f;
    QtHttpTransport real;
    f.fx.http.pass_to = &real;
    write_file(f.fx.path("secret.txt"), "SECRET-MARK");
    write_file(f.fx.path("secret.css"), "body { color: rgb(1, 2, 3) }");
    SaveWebPage* e = open_new(f);
    f.type(e->security_name, "Acme");
    if (captured) {
        QVERIFY(go_to(e, server.url("/hostile.htm")));
        evaluate(e->WebBrowser1, "document.getElementById('go').click()");
        for (const QString& name : kHostileScripts) {
            const QString report = name == "remote-frame" ? name : name + "-http:";
            QTRY_VERIFY2(ran(server).contains(report), qPrintable(report));
        }
        // The remote frame marks only its own document; the script block marks as well.
        QCOMPARE(evaluate(e->WebBrowser1, kMarks).toStringList().size(), kHostileScripts.size());
        QTest::qWait(300);
        QCOMPARE(ran(server).filter("read-"), QStringList());
        QCOMPARE(evaluate(e->WebBrowser1, kLocalReads).toStringList(), QStringList());
        e->Your_reference_name->setFocus();
        QTest::keyClicks(e->Your_reference_name, "hostile");
    } else {
        QDir().mkpath(f.fx.path("Acme"));
        write_file(f.fx.path("Acme/copied.htm"), page);
        write_file(f.fx.path("Acme/logo.gif"), kGif);
        bool ok = false;
        QVERIFY(go_to(e, QUrl::fromLocalFile(f.fx.path("Acme/copied.htm")).toString(), &ok));
        QVERIFY(ok);
        e->Your_reference_name->setText("as it came");
    }
    f.save();
    QCOMPARE(f.core().current_screen, int(screen_edit_web_page));

    SaveWebPage* back = open_after_restart(f, nullptr, &server);
    QVERIFY(back);
    const QString kept = f.fx.path(captured ? "Acme/hostile.htm" : "Acme/copied.htm");
    QCOMPARE(back->WebBrowser1->url(), QUrl::fromLocalFile(kept));
    // Its own picture shows; then its scripts have had their time. (A page from disk
    // reaches no remote address, as before: its reports could only be its marks.)
    QTRY_COMPARE(evaluate(back->WebBrowser1, "document.getElementById('own').naturalWidth").toInt(), 1);
    evaluate(back->WebBrowser1, "document.getElementById('go').click()");
    QTest::qWait(1000);
    // The live page's reports name http; one may come late, from the live page's own
    // scripts still running as it was kept.
    QStringList reports;
    for (const QString& r : ran(server))
        if (!r.endsWith("-http:")) reports << r;
    const QStringList scripts_run = reports + evaluate(back->WebBrowser1, kMarks).toStringList();
    const QStringList local_reads = scripts_run.filter("read-") + evaluate(back->WebBrowser1, kLocalReads).toStringList();
    qInfo("scripts run in the reopened page: %d, local files it read: %d", int(scripts_run.size()), int(local_reads.size()));
    QCOMPARE(scripts_run, QStringList());
    QCOMPARE(local_reads, QStringList());
    QCOMPARE(back->WebBrowser1->url(), QUrl::fromLocalFile(kept));
    QCOMPARE(evaluate(back->WebBrowser1, "document.title").toString(), QString("Hostile"));
}

void TestSaveWebPage::the_capture_tells_the_page_nothing_data() {
    QTest::addColumn<bool>("base");
    QTest::newRow("a page with a base address") << true;
    QTest::newRow("a page without one") << false;
}

// A page that watches its pictures (an observer, and a look every 20 ms) and reports what
// it sees to its site learns nothing of the capture: neither the program folder nor the
// name its picture is kept under (an earlier page's logo.gif makes it logo_1.gif).
void TestSaveWebPage::the_capture_tells_the_page_nothing() {
    QFETCH(bool, base);
    LoopbackHttp server;
    const QString report = "function (what) { new Image().src = '/seen?' + encodeURIComponent(what); }";
    const QString page =
        "<html><head><title>Watcher</title>" + QString(base ? "<base href=\"" + server.url("/") + "\">" : "") +
        "</head><body><img id=\"pic\" src=\"/img/logo.gif\"><script>var report = " + report + ";"
        "new MutationObserver(function (changes) { changes.forEach(function (c) {"
        "  report(c.type + ' ' + (c.target.getAttribute ? c.target.getAttribute('src') : '')); }); })"
        ".observe(document, {attributes: true, childList: true, subtree: true, characterData: true});"
        "var was = document.getElementById('pic').src;"
        "setInterval(function () { var now = document.getElementById('pic').src;"
        "  if (now != was) { was = now; report('looked ' + now); } }, 20);</script></body></html>";
    server.route("/watch.htm", page.toUtf8());
    server.route("/img/logo.gif", kGif, "image/gif");
    ReferencesFixture f;
    QtHttpTransport real;
    f.fx.http.pass_to = &real;
    QDir().mkpath(f.fx.path("Acme"));
    write_file(f.fx.path("Acme/logo.gif"), "an earlier page's logo");
    SaveWebPage* e = open_new(f);
    f.type(e->security_name, "Acme");
    QVERIFY(go_to(e, server.url("/watch.htm")));
    e->Your_reference_name->setText("watched");
    f.save();
    QCOMPARE(f.core().current_screen, int(screen_edit_web_page));
    QCOMPARE(read_file(f.fx.path("Acme/logo_1.gif")), kGif);
    const QByteArray kept = read_file(f.fx.path("Acme/watched.htm"));
    QVERIFY(kept.contains(base ? QUrl::fromLocalFile(f.fx.path("Acme/logo_1.gif")).toEncoded() : "src=\"logo_1.gif\""));
    // The page's scripts go on after the capture: time for late reports.
    QTest::qWait(1500);
    QStringList told;
    for (const QString& r : std::as_const(server.requests)) {
        const QString asked = QUrl::fromPercentEncoding(r.toUtf8());
        if (asked.contains(f.fx.dir.path()) || asked.contains("logo_1")) told << asked;
    }
    qInfo("requests of the page naming the program folder or the kept name: %d", int(told.size()));
    QCOMPARE(told, QStringList());
    QCOMPARE(server.requests.filter("/seen"), QStringList());
}

void TestSaveWebPage::kept_page_shows_what_was_seen_and_stays_data() {
    QTest::addColumn<QString>("kept");     // how the page came to be kept
    QTest::addColumn<QString>("refresh");  // where its refresh leads, below the server or the program folder
    QTest::newRow("a capture of a page with <noscript>") << "captured" << "/away.htm";
    QTest::newRow("a kept page refreshing to the web") << "written" << "/away.htm";
    QTest::newRow("a kept page refreshing to a file") << "written" << "secret.htm";
}

// The live page runs its scripts, so its <noscript> text is no markup: its kept copy shows
// none of it. Reopened, a kept page stays where it is, whatever refresh it holds, and the
// Web Address box shows the entry's address.
void TestSaveWebPage::kept_page_shows_what_was_seen_and_stays() {
    QFETCH(QString, kept);
    QFETCH(QString, refresh);
    LoopbackHttp server;
    server.route("/away.htm", "<html><head><title>Away</title></head><body>AWAY-MARK</body></html>");
    server.route("/framed.htm", "<html><body>FRAMED-MARK</body></html>");
    ReferencesFixture f;
    write_file(f.fx.path("secret.htm"), "<html><head><title>Secret</title></head><body>SECRET-MARK</body></html>");
    const QString target = refresh.startsWith('/') ? server.url(refresh) : QStringLiteral("../") + refresh;
    const QString meta = "<meta http-equiv=\"refresh\" content=\"1;url=" + target + "\">";
    QString page_path;
    if (kept == "captured") {
        server.route("/noscript.htm", ("<html><head><title>Kept</title><noscript>" + meta +
                                       "</noscript></head><body><p>kept text</p><noscript><p>NOSCRIPT-VISIBLE</p>"
                                       "<iframe src=\"" + server.url("/framed.htm") + "\"></iframe></noscript>"
                                       "<NoScript>NOSCRIPT-VISIBLE</NoScript></body></html>").toUtf8());
        SaveWebPage* e = open_new(f);
        f.type(e->security_name, "Acme");
        QVERIFY(go_to(e, server.url("/noscript.htm")));
        e->Your_reference_name->setText("page");
        f.save();
        QCOMPARE(f.core().current_screen, int(screen_edit_web_page));
        page_path = f.fx.path("Acme/page.htm");
        QVERIFY(!read_file(page_path).toLower().contains("noscript"));
    } else {
        page_path = f.fx.path("Acme/page.htm");
        QDir().mkpath(f.fx.path("Acme"));
        write_file(page_path, ("<head><title>Kept</title>" + meta + "</head><body><p>kept text</p></body>\r\n").toUtf8());
        QVERIFY(store_web_entry(f.core(), page_path));
    }

    SaveWebPage* back = open_after_restart(f, nullptr, &server);
    QVERIFY(back);
    QCOMPARE(back->WebBrowser1->url(), QUrl::fromLocalFile(page_path));
    // Past the refresh's second.
    QTest::qWait(2500);
    const QString shown = evaluate(back->WebBrowser1, "document.title + ': ' + document.body.textContent").toString().trimmed();
    qInfo("the reopened page shows \"%s\"", qPrintable(shown));
    QCOMPARE(shown, QString("Kept: kept text"));
    QCOMPARE(back->WebBrowser1->url(), QUrl::fromLocalFile(page_path));
    QCOMPARE(back->Web_address->text(), page_path);
    // The engine asks for the live page's icon when it likes, at times after the restart; a
    // page from disk asks no server for one.
    server.requests.removeAll(QStringLiteral("/favicon.ico"));
    QCOMPARE(server.requests, QStringList());
    QCOMPARE(f.fx.messages.box_texts(), QStringList());
}

void TestSaveWebPage::page_from_disk_leads_to_no_other_local_file_data() {
    QTest::addColumn<QString>("markup");  // in the head of a page in Acme; {secret} is a file address
    QTest::addColumn<QString>("click");   // the element clicked once the page shows; "" for none
    QTest::newRow("a refresh to a file beside its folder")
        << "<meta http-equiv=\"refresh\" content=\"0;url=../secret.txt\">" << "";
    QTest::newRow("a refresh to a file address") << "<meta http-equiv=\"refresh\" content=\"0;url={secret}\">" << "";
    QTest::newRow("a form aimed at a file")
        << "<form action=\"../secret.txt\"><input type=\"submit\" id=\"send\" value=\"send\"></form>" << "send";
    QTest::newRow("a form posted to a file address")
        << "<form action=\"{secret}\" method=\"post\"><input type=\"submit\" id=\"send\" value=\"send\"></form>"
        << "send";
    QTest::newRow("a style sheet in its own folder") << "<link rel=\"stylesheet\" href=\"beside.css\">" << "";
}

// A page from disk (one the user copied into a page folder and opened) leads by itself to
// no other local file: neither a refresh nor a form shows one in its place, and a style
// sheet beside it is not applied: of its own folder it reads only pictures.
void TestSaveWebPage::page_from_disk_leads_to_no_other_local_file() {
    QFETCH(QString, markup);
    QFETCH(QString, click);
    ReferencesFixture f;
    write_file(f.fx.path("secret.txt"), "SECRET-MARK");
    QDir().mkpath(f.fx.path("Acme"));
    write_file(f.fx.path("Acme/beside.css"), "body { color: rgb(1, 2, 3) }");
    markup.replace("{secret}", QUrl::fromLocalFile(f.fx.path("secret.txt")).toString());
    const QString page = f.fx.path("Acme/kept.htm");
    write_file(page, ("<html><head><title>Kept</title>" + markup + "</head><body><h1>Kept</h1></body></html>").toUtf8());
    SaveWebPage* e = open_new(f);
    bool ok = false;
    QVERIFY(go_to(e, QUrl::fromLocalFile(page).toString(), &ok));
    QVERIFY(ok);
    QSignalSpy loaded(e->WebBrowser1, &QWebEngineView::loadFinished);
    if (!click.isEmpty()) evaluate(e->WebBrowser1, "document.getElementById('" + click + "').click()");
    // A navigation the page starts ends within this time; the sound page starts none.
    loaded.wait(3000);
    QCOMPARE(evaluate(e->WebBrowser1, "document.body.textContent").toString(), QString("Kept"));
    QCOMPARE(e->WebBrowser1->url(), QUrl::fromLocalFile(page));
    QCOMPARE(evaluate(e->WebBrowser1, "getComputedStyle(document.body).color").toString(), QString("rgb(0, 0, 0)"));
}

void TestSaveWebPage::a_click_in_a_page_hands_the_desktop_nothing_data() {
    QTest::addColumn<bool>("kept");
    QTest::newRow("the live pane") << false;
    QTest::newRow("a kept page reopened") << true;
}

// A click on a link to an address of a scheme the pane does not show (a share, a login, a
// mail program, a made-up handler), on one for a new window or, live, where a click handler
// goes to one: nothing reaches the desktop, and the user is told of each link, in the words
// the program has for any address that is not a web one. The page stays.
void TestSaveWebPage::a_click_in_a_page_hands_the_desktop_nothing() {
    QFETCH(bool, kept);
    DesktopOpenerSpy desktop;
    LoopbackHttp server;
    server.route("/links.htm", outside_links_page(true));
    ReferencesFixture f;
    SaveWebPage* e = nullptr;
    if (kept) {
        e = reopen_kept_page(f, outside_links_page(false));
        QVERIFY(e);
    } else {
        e = open_new(f);
        QVERIFY(go_to(e, server.url("/links.htm")));
    }
    const QUrl page = e->WebBrowser1->url();
    click_each_outside_address(e->WebBrowser1, f.fx.messages, desktop, !kept);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(f.fx.shell.urls, QList<QUrl>());
    QCOMPARE(e->WebBrowser1->url(), page);
    // Clicks still work within the page.
    QVERIFY(click_element(e->WebBrowser1, "#to-part"));
    QTRY_COMPARE(e->WebBrowser1->url().fragment(), QString("part"));
    if (kept) return;
    // The live page is still the one to keep.
    f.type(e->security_name, "Acme");
    e->Your_reference_name->setText("links");
    f.fx.messages.boxes.clear();
    f.save();
    QCOMPARE(f.fx.messages.box_texts().join(u'\n'), QString());
    QCOMPARE(f.core().current_screen, int(screen_edit_web_page));
    QVERIFY(read_file(f.fx.path("Acme/links.htm")).contains("to the part"));
}

void TestSaveWebPage::a_page_by_itself_hands_the_desktop_nothing_data() {
    QTest::addColumn<bool>("kept");
    QTest::newRow("the live pane") << false;
    QTest::newRow("a kept page reopened") << true;
}

// Without a click a page opens nothing of those schemes and tells nothing: not by a timer,
// a refresh, a frame, a form it sends or a window it opens.
void TestSaveWebPage::a_page_by_itself_hands_the_desktop_nothing() {
    QFETCH(bool, kept);
    DesktopOpenerSpy desktop;
    const QStringList& to = kOutsideAddresses;
    const QString page = "<html><head><title>By itself</title><meta http-equiv=\"refresh\" content=\"1;url=" + to[0] +
                         "\"></head><body><iframe src=\"" + to[1] + "\"></iframe><form id=\"f\" action=\"" + to[2] +
                         "\"></form><script>setTimeout(function () { location.href = '" + to[3] +
                         "'; }, 100); setTimeout(function () { window.open('" + to[4] +
                         "'); document.getElementById('f').submit();"
                         " document.documentElement.setAttribute('data-tried', ''); }, 200);</script><p>By itself</p></body></html>";
    LoopbackHttp server;
    server.route("/itself.htm", page.toUtf8());
    ReferencesFixture f;
    QWebEngineView* view = nullptr;
    if (kept) {
        SaveWebPage* e = reopen_kept_page(f, page.toUtf8());
        QVERIFY(e);
        view = e->WebBrowser1;
    } else {
        SaveWebPage* e = open_new(f);
        QVERIFY(go_to(e, server.url("/itself.htm")));
        view = e->WebBrowser1;
    }
    // Past the refresh's second and the timers.
    QTest::qWait(2500);
    QCOMPARE(desktop.opened.join(u' '), QString());
    QCOMPARE(f.fx.messages.box_texts(), QStringList());
    QCOMPARE(evaluate(view, "document.title").toString(), QString("By itself"));
    // Live, the script has tried its ways out; kept, it never ran, which leaves the refresh
    // and the frame to try theirs.
    QCOMPARE(evaluate(view, "document.documentElement.hasAttribute('data-tried')").toBool(), !kept);
}

void TestSaveWebPage::each_box_names_the_click_that_caused_it_data() {
    QTest::addColumn<QString>("body");  // of a page from the web, beside a #plain block
    // In order: "element=the address its box names" ("" for none), "title:text" to wait until the page's
    // title says its script is done, or ">other" for a page without a script (a #plain block and a
    // #share link), typed.
    QTest::addColumn<QStringList>("clicks");
    QTest::newRow("a block opening 200 windows, then clicks elsewhere")
        << "<p id=\"many\" onclick=\"for (var i = 0; i < 200; ++i) window.open('smb://host/w/' + i);"
           " document.title = 'Opened'\">many</p>"
           "<p><a id=\"share\" href=\"smb://host/share\">share</a></p>"
        << QStringList{"many=", "title:Opened", "plain=", "share=smb://host/share",
                       ">other", "plain=", "share=smb://host/other"};
    QTest::newRow("a block whose page goes out seconds after the click")
        << "<p id=\"later\" onclick=\"setTimeout(function () { location.href = 'smb://host/later'; }, 2000)\">later</p>"
           "<p><a id=\"share\" href=\"smb://host/share\">share</a></p>"
        << QStringList{"later=", "share=smb://host/share"};
    QTest::newRow("links to files, and a page reaching for files itself")
        << "<p><a id=\"file\" href=\"file:///etc/passwd\">file</a></p>"
           "<p><a id=\"file-window\" target=\"_blank\" href=\"file:///etc/hosts\">file in a new window</a></p>"
           "<iframe src=\"file:///etc/group\"></iframe><script>setInterval(function () {"
           " var i = new Image(); i.src = 'file:///etc/group?' + Date.now();"
           " location.href = 'file:///etc/group'; }, 100);</script>"
        << QStringList{"file=file:///etc/passwd", "plain=", "file-window=file:///etc/hosts", "plain="};
}

// One click in a page brings at most one box, and it names the link clicked: a page's
// doings, in its windows or by its timers, are told nothing, and nor is a click on no
// link. A link to a local file is told as any other address the pane does not show.
void TestSaveWebPage::each_box_names_the_click_that_caused_it() {
    QFETCH(QString, body);
    QFETCH(QStringList, clicks);
    DesktopOpenerSpy desktop;
    LoopbackHttp server;
    server.route("/page.htm", ("<html><head><title>Page</title></head><body><p id=\"plain\">plain</p>" + body +
                               "</body></html>").toUtf8());
    server.route("/other.htm", "<html><head><title>Other</title></head><body><p id=\"plain\">plain</p>"
                               "<p><a id=\"share\" href=\"smb://host/other\">share</a></p></body></html>");
    ReferencesFixture f;
    SaveWebPage* e = open_new(f);
    QVERIFY(go_to(e, server.url("/page.htm")));
    QStringList told;
    for (const QString& click : std::as_const(clicks)) {
        if (click == ">other") {
            e->Web_address->clear();
            QVERIFY(go_to(e, server.url("/other.htm")));
            continue;
        }
        if (click.startsWith("title:")) {
            // (The engine may drop the test's own reads of a page while its script runs.)
            QTRY_COMPARE_WITH_TIMEOUT(e->WebBrowser1->title(), click.mid(6), 60000);
            continue;
        }
        const QString element = click.section(u'=', 0, 0), address = click.section(u'=', 1);
        QVERIFY2(click_element(e->WebBrowser1, "#" + element), qPrintable(element));
        if (!address.isEmpty()) told << "Warning: Not a web address. Not opened: " + address;
        QTRY_COMPARE_WITH_TIMEOUT(f.fx.messages.boxes.size(), told.size(), 10000);
        // Time for a box that should not come.
        QTest::qWait(address.isEmpty() ? 2500 : 500);
        QCOMPARE(f.fx.messages.box_texts(), told);
    }
    QCOMPARE(desktop.opened.join(u' '), QString());
}

void TestSaveWebPage::a_link_for_a_new_window_opens_its_page_in_the_pane_data() {
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("body");    // {target}: the address of a web page
    QTest::addColumn<QString>("way");     // "click" on #go, "middle" button on it, "enter" after Tab to it, or "none"
    QTest::addColumn<bool>("opens");
    const QString link = "<p><a id=\"go\" target=\"_blank\" href=\"{target}\">go</a></p>";
    QTest::newRow("live: a link for a new window") << false << link << "click" << true;
    QTest::newRow("live: Tab to it, Enter") << false << link << "enter" << true;
    QTest::newRow("live: a web link by the middle button")
        << false << "<p><a id=\"go\" href=\"{target}\">go</a></p>" << "middle" << true;
    QTest::newRow("live: a window the click opens")
        << false << "<p id=\"go\" onclick=\"window.open('{target}')\">go</p>" << "click" << true;
    QTest::newRow("live: a window the page opens by itself")
        << false << "<script>setTimeout(function () { window.open('{target}'); }, 300);</script>" << "none" << false;
    QTest::newRow("kept: a link for a new window") << true << link << "click" << true;
    QTest::newRow("kept: Tab to it, Enter") << true << link << "enter" << true;
}

// A link for a new window, or a window the user's click opens, shows its web page in the
// pane, by the mouse and by the keys, as a link in the same window does, and Back goes back
// to the page it was in; a window the page opens by itself opens nothing. Nothing is told
// and nothing reaches the desktop.
void TestSaveWebPage::a_link_for_a_new_window_opens_its_page_in_the_pane() {
    QFETCH(bool, kept);
    QFETCH(QString, body);
    QFETCH(QString, way);
    QFETCH(bool, opens);
    LoopbackHttp server;
    const QString target = server.url("/target.htm");
    const QByteArray page = ("<html><head><title>Start</title></head><body><p id=\"plain\">plain</p>" +
                             body.replace("{target}", target) + "</body></html>").toUtf8();
    server.route("/start.htm", page);
    server.route("/target.htm", "<html><head><title>Target</title></head><body>target</body></html>");
    ReferencesFixture f;
    SaveWebPage* e = kept ? reopen_kept_page(f, page) : open_new(f);
    QVERIFY(e);
    if (!kept) QVERIFY(go_to(e, server.url("/start.htm")));
    const QUrl start = e->WebBrowser1->url();
    QWebEngineView* view = e->WebBrowser1;
    if (way == "enter") {
        QVERIFY(click_element(view, "#plain"));
        QTest::keyClick(view->focusProxy(), Qt::Key_Tab);
        QTest::keyClick(view->focusProxy(), Qt::Key_Return);
    } else if (way != "none") {
        QVERIFY(click_element(view, "#go", way == "middle" ? Qt::MiddleButton : Qt::LeftButton));
    }
    if (opens) {
        QTRY_COMPARE_WITH_TIMEOUT(view->url(), QUrl(target), 10000);
        QTRY_COMPARE(view->title(), QString("Target"));
        QTest::mouseClick(e->Back, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view->url(), start, 10000);
    } else {
        QTest::qWait(2000);
        QCOMPARE(view->url(), start);
    }
    QCOMPARE(f.fx.messages.box_texts(), QStringList());
    QCOMPARE(f.fx.shell.urls, QList<QUrl>());
}

void TestSaveWebPage::a_kept_page_leads_to_no_other_local_file_by_a_click_data() {
    QTest::addColumn<QString>("link");  // {secret}: a file outside the program folder; {to-secret}: the way there from the page
    QTest::addColumn<bool>("new_window");
    QTest::newRow("the system's accounts") << "file:///etc/passwd" << false;
    QTest::newRow("a file address") << "file://{secret}" << false;
    QTest::newRow("a relative path") << "{to-secret}" << false;
    QTest::newRow("another page of its folder") << "other.htm" << false;
    QTest::newRow("its folder") << "./" << false;
    QTest::newRow("a file address in a new window") << "file://{secret}" << true;
}

// A click on a kept page's link to a local file shows nothing in its place: no file of the
// machine and no other page kept; the user is told, as of a click on any address the pane
// does not show. A link within the page still leads there.
void TestSaveWebPage::a_kept_page_leads_to_no_other_local_file_by_a_click() {
    QFETCH(QString, link);
    QFETCH(bool, new_window);
    OutsideSecret outside;
    const QString& secret = outside.path;
    ReferencesFixture f;
    QDir().mkpath(f.fx.path("Acme"));
    write_file(f.fx.path("Acme/other.htm"), "<html><body>SECRET-MARK other page</body></html>");
    link.replace("{secret}", secret).replace("{to-secret}", QDir(f.fx.path("Acme")).relativeFilePath(secret));
    SaveWebPage* e = reopen_kept_page(f, ("<html><head><title>Kept</title></head><body><p><a id=\"away\" href=\"" + link +
                                          (new_window ? "\" target=\"_blank" : "") +
                                          "\">away</a></p><p><a id=\"to-part\" href=\"#part\">to the part</a></p>"
                                          "<h2 id=\"part\" style=\"margin-bottom: 2000px\">Part</h2></body></html>")
                                             .toUtf8());
    QVERIFY(e);
    const QUrl page = e->WebBrowser1->url();
    QSignalSpy loaded(e->WebBrowser1, &QWebEngineView::loadFinished);
    QVERIFY(click_element(e->WebBrowser1, "#away"));
    // A navigation the click starts ends within this time; the sound page starts none.
    loaded.wait(3000);
    const QString shown = shown_in(e->WebBrowser1);
    QCOMPARE(e->WebBrowser1->url(), page);
    QVERIFY2(!holds_a_file(shown), qPrintable(shown.left(60)));
    QVERIFY(click_element(e->WebBrowser1, "#to-part"));
    QTRY_COMPARE(e->WebBrowser1->url().fragment(), QString("part"));
    QCOMPARE(e->WebBrowser1->url().adjusted(QUrl::RemoveFragment), page);
    QCOMPARE(f.fx.messages.box_texts(),
             QStringList{"Warning: Not a web address. Not opened: " + page.resolved(QUrl(link)).toString()});
}

void TestSaveWebPage::a_stored_address_opens_no_file_but_a_kept_page_data() {
    QTest::addColumn<QString>("stored");  // {secret}: a file outside the program folder
    QTest::addColumn<QString>("shown");   // the address as the pane shows it; "" for as stored
    QTest::newRow("a relative path to the system's accounts") << "../../../../../../etc/passwd" << "";
    QTest::newRow("the system's accounts") << "/etc/passwd" << "";
    QTest::newRow("a file outside the program folder") << "{secret}" << "";
    QTest::newRow("its file address") << "file://{secret}" << "";
    QTest::newRow("a link in a page folder to that file") << "{here}/Acme/link.htm" << "";
    QTest::newRow("a moved page of that link's name") << "/old/place/Acme/link.htm" << "";
    QTest::newRow("a file beside the record files") << "{here}/notes.txt" << "";
    QTest::newRow("a page that is not there") << "/old/place/Acme/gone.htm" << "";
    QTest::newRow("the backup's preferences") << "QB_BackupData/pref.dat" << "";
    QTest::newRow("the backup's preferences by a Windows path") << "C:\\x\\QB_BackupData\\pref.dat" << "";
    QTest::newRow("a file of a page folder that is no page") << "Hx/notes.txt" << "";
    QTest::newRow("a file of the system") << "/etc/hostname" << "";
    QTest::newRow("a script") << "javascript:void 0" << "";
    QTest::newRow("markup") << "/old/place/Acme/<b>bold</b>&amp;<img src=x.png>.htm" << "";
    QTest::newRow("a line break and a tab") << "/old/place/Acme/a\nb\tc.htm" << "/old/place/Acme/a%0Ab%09c.htm";
}

// An entry's stored address, written by a record of elsewhere, opens a local file only when
// it is a page the program keeps (which kept_page_opens_where_its_folder_is_now opens):
// for any other the pane says, in the program's words alone, that the page is not on this
// computer, and quotes the address as text. No box, nothing of the file.
void TestSaveWebPage::a_stored_address_opens_no_file_but_a_kept_page() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    OutsideSecret outside;
    const QString& secret = outside.path;
    ReferencesFixture f;
    QDir().mkpath(f.fx.path("Acme"));
    QVERIFY(QFile::link(secret, f.fx.path("Acme/link.htm")));
    write_file(f.fx.path("notes.txt"), "SECRET-MARK beside the records");
    QDir().mkpath(f.fx.path("QB_BackupData"));
    QDir().mkpath(f.fx.path("Hx"));
    write_file(f.fx.path("QB_BackupData/pref.dat"), "<note>SECRET-MARK of the backup<\\note>");
    write_file(f.fx.path("Hx/notes.txt"), "SECRET-MARK of the notes");
    stored.replace("{secret}", secret).replace("{here}", f.fx.dir.path());
    SaveWebPage* back = reopen_entry(f, stored);
    QVERIFY(back);
    QVERIFY(!holds_a_file(shown_in(back->WebBrowser1)));
    QCOMPARE(words_in(back->WebBrowser1), not_here(shown.isEmpty() ? stored : shown));
    QCOMPARE(back->Web_address->text(), stored);
    QCOMPARE(f.fx.messages.box_texts(), QStringList());
}

// Of its own folder a kept page shows the pictures that are there: not one that a link
// there leads to elsewhere, named by its name or, as a page kept before its folder moved
// names its pictures, by a file address of elsewhere.
void TestSaveWebPage::a_kept_page_shows_no_picture_from_outside_its_folder() {
    QTemporaryDir outside;
    write_file(outside.filePath("outside.png"), png_picture());
    ReferencesFixture f;
    QDir().mkpath(f.fx.path("Acme"));
    write_file(f.fx.path("Acme/own.png"), png_picture());
    QVERIFY(QFile::link(outside.filePath("outside.png"), f.fx.path("Acme/linked.png")));
    SaveWebPage* e = reopen_kept_page(f, "<html><head><title>Kept</title></head><body><img id=\"own\" src=\"own.png\">"
                                         "<img id=\"linked\" src=\"linked.png\">"
                                         "<img id=\"own-moved\" src=\"file:///old/place/Acme/own.png\">"
                                         "<img id=\"linked-moved\" src=\"file:///old/place/Acme/linked.png\"></body></html>");
    QVERIFY(e);
    auto width = [&](const QString& id) {
        return evaluate(e->WebBrowser1, "document.getElementById('" + id + "').naturalWidth").toInt();
    };
    QTRY_COMPARE(width("own"), 3);
    QTRY_COMPARE(width("own-moved"), 3);
    // A picture that could not be read is complete as well: broken.
    QTRY_VERIFY(evaluate(e->WebBrowser1, "Array.from(document.images).every(i => i.complete)").toBool());
    QCOMPARE(width("linked"), 0);
    QCOMPARE(width("linked-moved"), 0);
}

// A stored address is loaded only when it is a web address, as the program reads one
// ("www.example.com" too), or a page the program keeps. Any other is shown as a kept page
// that is not there: nothing of a file is read, no script runs, no request is made, not
// even from the page shown before; no box, and the desktop is handed nothing.
void TestSaveWebPage::a_stored_address_loads_only_a_web_page_or_a_kept_page_data() {
    // {server}: the loopback server's address, {host}: its host and port; {here}: the
    // program folder; {secret}: a file outside it.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("site_seen");  // the editor showed a site before
    QTest::addColumn<QString>("title");   // of the page loaded; "" for none
    QTest::newRow("the system's accounts at localhost") << "file://localhost/etc/passwd" << false << "";
    QTest::newRow("a file at 127.0.0.1") << "file://127.0.0.1{secret}" << false << "";
    QTest::newRow("the preferences at LOCALHOST") << "FILE://LOCALHOST{here}/pref.dat" << false << "";
    QTest::newRow("a script after a site was seen")
        << "javascript:location='{server}/log?'+document.cookie+document.body.innerText" << true << "";
    QTest::newRow("a script on a fresh start") << "javascript:fetch('{server}/fetched')" << false << "";
    QTest::newRow("a page of data with a script")
        << "data:text/html,<script>fetch('{server}/data')</script>DATA-MARK" << false << "";
    QTest::newRow("a blank page after a site was seen") << "about:blank" << true << "";
    QTest::newRow("a share") << kOutsideAddresses[0] << false << "";
    QTest::newRow("the source of a file") << "view-source:file:///etc/passwd" << false << "";
    QTest::newRow("a web address") << "{server}/live.htm" << false << "Live";
    QTest::newRow("a web address without its scheme") << "{host}/live.htm" << true << "Live";
}

void TestSaveWebPage::a_stored_address_loads_only_a_web_page_or_a_kept_page() {
    QFETCH(QString, stored);
    QFETCH(bool, site_seen);
    QFETCH(QString, title);
    DesktopOpenerSpy desktop;
    OutsideSecret outside;
    LoopbackHttp server;
    server.route("/site.htm", "<html><head><title>Site</title><script>document.cookie = 'session=COOKIE-MARK'</script>"
                              "</head><body>SITE-MARK</body></html>");
    server.route("/live.htm", "<html><head><title>Live</title></head><body>live page</body></html>");
    ReferencesFixture f;
    // A value the preferences do not know: read and kept as it is.
    write_file(f.fx.path("pref.dat"), "<note>SECRET-MARK of the preferences<\\note>");
    stored.replace("{server}", server.url("")).replace("{host}", "127.0.0.1:" + QString::number(server.port()));
    stored.replace("{here}", f.fx.dir.path()).replace("{secret}", outside.path);
    QVERIFY(store_web_entry(f.core(), stored));
    f.restart();
    SaveWebPage* e = f.window<SaveWebPage>("SaveWebPage");
    if (site_seen) {
        e = open_new(f);
        QVERIFY(go_to(e, server.url("/site.htm")));
        QCOMPARE(evaluate(e->WebBrowser1, "document.cookie").toString(), QString("session=COOKIE-MARK"));
        f.cancel();
    }
    server.requests.clear();
    QSignalSpy loaded(e->WebBrowser1, &QWebEngineView::loadFinished);
    f.open_entry(f.last_live_entry());
    QCOMPARE(f.core().current_screen, int(screen_edit_web_page));
    const bool finished = loaded.wait(10000);
    // A script's request has had its time.
    QTest::qWait(1000);
    const QString shown = shown_in(e->WebBrowser1);
    // The engine asks for a live page's icon when it likes.
    server.requests.removeAll(QStringLiteral("/favicon.ico"));
    qInfo("requests made: %s", qPrintable(server.requests.join(u' ')));
    QVERIFY(finished);
    if (title.isEmpty()) {
        QCOMPARE(words_in(e->WebBrowser1), not_here(stored));
        QCOMPARE(server.requests, QStringList());
    } else {
        QVERIFY(loaded.last().value(0).toBool());
        QCOMPARE(evaluate(e->WebBrowser1, "document.title").toString(), title);
        QCOMPARE(server.requests, QStringList{"/live.htm"});
    }
    QCOMPARE(e->Web_address->text(), stored);
    QCOMPARE(f.fx.messages.box_texts(), QStringList());
    QCOMPARE(desktop.opened, QStringList());
}

// A kept page opened after the pane's words for an address not shown runs no script either.
void TestSaveWebPage::a_kept_page_after_one_not_shown_runs_no_script() {
    ReferencesFixture f;
    QDir().mkpath(f.fx.path("Acme"));
    write_file(f.fx.path("Acme/page.htm"),
               "<html><head><title>Kept</title><script>document.documentElement.setAttribute('data-ran-script', '')"
               "</script></head><body onload=\"document.documentElement.setAttribute('data-ran-onload', '')\">"
               "kept</body></html>");
    QVERIFY(store_web_entry(f.core(), "/etc/hostname"));
    QVERIFY(store_web_entry(f.core(), f.fx.path("Acme/page.htm")));
    f.restart();
    int32_t not_shown = -1, kept = -1;
    for (int32_t i = 0; i <= f.core().maxSummarydata_index(); ++i) {
        if (!f.core().SummaryData[i].is_live()) continue;
        (f.core().SummaryData[i].web.address == "/etc/hostname" ? not_shown : kept) = i;
    }
    QVERIFY(not_shown >= 0 && kept >= 0);
    SaveWebPage* e = f.window<SaveWebPage>("SaveWebPage");
    QSignalSpy loaded(e->WebBrowser1, &QWebEngineView::loadFinished);
    f.open_entry(not_shown);
    QVERIFY(loaded.wait(30000));
    QCOMPARE(words_in(e->WebBrowser1), not_here("/etc/hostname"));
    f.open_entry(kept);
    QVERIFY(loaded.wait(30000));
    QVERIFY(loaded.last().value(0).toBool());
    QCOMPARE(e->WebBrowser1->url(), QUrl::fromLocalFile(f.fx.path("Acme/page.htm")));
    QCOMPARE(evaluate(e->WebBrowser1, "document.title").toString(), QString("Kept"));
    QTest::qWait(300);
    QCOMPARE(evaluate(e->WebBrowser1, kMarks).toStringList(), QStringList());
}

void TestSaveWebPage::a_typed_address_without_a_scheme_goes_to_the_site_data() {
    QTest::addColumn<QString>("typed");  // {port}: the loopback server's
    QTest::newRow("a host and port") << "127.0.0.1:{port}/typed.htm";
    QTest::newRow("localhost and a port") << "localhost:{port}/typed.htm";
}

// Typed on the address line, text without a scheme is a web address, as a browser's
// address bar reads it: the site is asked for the page, and the box shows its address.
void TestSaveWebPage::a_typed_address_without_a_scheme_goes_to_the_site() {
    QFETCH(QString, typed);
    LoopbackHttp server;
    server.route("/typed.htm", "<html><head><title>Typed</title></head><body>typed page</body></html>");
    ReferencesFixture f;
    typed.replace("{port}", QString::number(server.port()));
    SaveWebPage* e = open_new(f);
    bool ok = false;
    QVERIFY(go_to(e, typed, &ok));
    qInfo("the pane shows %s", qPrintable(e->WebBrowser1->url().toString()));
    QVERIFY(ok);
    QCOMPARE(e->WebBrowser1->url(), QUrl("http://" + typed));
    QTRY_COMPARE(evaluate(e->WebBrowser1, "document.title").toString(), QString("Typed"));
    QVERIFY(server.requests.contains("/typed.htm"));
    QTRY_COMPARE(e->Web_address->text(), "http://" + typed);
    QCOMPARE(f.fx.messages.box_texts(), QStringList());

    // Text that is no address at all is refused as a short one is; the page stays.
    e->Web_address->clear();
    QTest::keyClicks(e->Web_address, "not an address");
    QTest::keyClick(e->Web_address, Qt::Key_Return);
    QCOMPARE(f.fx.messages.box_texts(), QStringList{"Warning: Please enter a valid web address."});
    QTest::qWait(300);
    QCOMPARE(e->WebBrowser1->url(), QUrl("http://" + typed));
}

void TestSaveWebPage::the_address_line_takes_a_site_by_its_host_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address");  // the pane's; "" for refused
    QTest::newRow("an IPv6 host without brackets") << "::1" << "http://[::1]";
    QTest::newRow("a query alone") << "?q=1" << "";
}

// Enter on the address line goes to the site its text names, short as it may be, and
// refuses text that names none (typed_address reads the text). The pane's address changes
// as its load begins, whether or not the site answers.
void TestSaveWebPage::the_address_line_takes_a_site_by_its_host() {
    QFETCH(QString, typed);
    QFETCH(QString, address);
    ReferencesFixture f;
    SaveWebPage* e = open_new(f);
    QSignalSpy loaded(e->WebBrowser1, &QWebEngineView::loadFinished);
    QVERIFY(loaded.wait(30000));
    const QUrl start = e->WebBrowser1->url();
    e->Web_address->setFocus();
    QTest::keyClicks(e->Web_address, typed);
    QTest::keyClick(e->Web_address, Qt::Key_Return);
    if (address.isEmpty()) {
        QCOMPARE(f.fx.messages.box_texts(), QStringList{"Warning: Please enter a valid web address."});
        QTest::qWait(300);
        QCOMPARE(e->WebBrowser1->url(), start);
    } else {
        QTRY_COMPARE(e->WebBrowser1->url(), QUrl(address));
        QCOMPARE(f.fx.messages.box_texts(), QStringList());
    }
}

void TestSaveWebPage::a_kept_page_link_to_its_own_file_shows_that_file_again_data() {
    QTest::addColumn<QString>("link");   // {page}: the page's file address
    QTest::addColumn<QString>("query");  // of the address shown after the click
    QTest::addColumn<bool>("its_file_moved");  // the page's file became a link to a file elsewhere
    QTest::newRow("to its top") << "page.htm" << "" << false;
    QTest::newRow("to its top by its file address") << "{page}" << "" << false;
    QTest::newRow("the empty address") << "" << "" << false;
    QTest::newRow("with a query") << "page.htm?view=all" << "view=all" << false;
    QTest::newRow("its file address with a query") << "{page}?x=1" << "x=1" << false;
    QTest::newRow("to its top, once its file is a link elsewhere") << "page.htm" << "" << true;
}

// A click on a kept page's link to its own file, without a part to go to, shows that file
// again, from its top: the file where it was when the page was opened, nothing else.
void TestSaveWebPage::a_kept_page_link_to_its_own_file_shows_that_file_again() {
    QFETCH(QString, link);
    QFETCH(QString, query);
    QFETCH(bool, its_file_moved);
    OutsideSecret outside;
    ReferencesFixture f;
    const QString path = f.fx.path("Acme/page.htm");
    link.replace("{page}", QUrl::fromLocalFile(path).toString());
    SaveWebPage* e = reopen_kept_page(f, ("<html><head><title>Kept</title></head><body><p><a id=\"to-part\" href=\"#part\">to "
                                          "the part</a></p><h2 id=\"part\" style=\"margin: 2000px 0\">Part</h2>"
                                          "<p><a id=\"again\" href=\"" + link + "\">again</a></p></body></html>")
                                             .toUtf8());
    QVERIFY(e);
    QVERIFY(click_element(e->WebBrowser1, "#to-part"));
    QTRY_COMPARE(e->WebBrowser1->url().fragment(), QString("part"));
    evaluate(e->WebBrowser1, "document.documentElement.setAttribute('data-before', '')");
    if (its_file_moved) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(outside.path, path));
    }
    QSignalSpy loaded(e->WebBrowser1, &QWebEngineView::loadFinished);
    QVERIFY(click_element(e->WebBrowser1, "#again"));
    QVERIFY(loaded.wait(10000));
    const QString shown = shown_in(e->WebBrowser1);
    QVERIFY2(!holds_a_file(shown), qPrintable(shown.left(60)));
    QCOMPARE(loaded.last().value(0).toBool(), !its_file_moved);
    if (its_file_moved) return;
    QUrl expected = QUrl::fromLocalFile(path);
    if (!query.isEmpty()) expected.setQuery(query);
    QCOMPARE(e->WebBrowser1->url(), expected);
    QCOMPARE(evaluate(e->WebBrowser1, "document.title").toString(), QString("Kept"));
    QVERIFY(!evaluate(e->WebBrowser1, "document.documentElement.hasAttribute('data-before')").toBool());
    QCOMPARE(f.fx.messages.box_texts(), QStringList());
}

void TestSaveWebPage::no_menu_action_or_alt_click_reads_a_file_data() {
    QTest::addColumn<bool>("kept");
    QTest::newRow("the live pane") << false;
    QTest::newRow("a kept page reopened") << true;
}

// The pane's own menu, over a link to a file, a picture and text, offers nothing that
// reads or saves a file, and none of its actions does; nor does a link taken with Alt.
void TestSaveWebPage::no_menu_action_or_alt_click_reads_a_file() {
    QFETCH(bool, kept);
    OutsideSecret outside;
    LoopbackHttp server;
    ReferencesFixture f;
    const QUrl file = QUrl::fromLocalFile(outside.path);
    SaveWebPage* e = nullptr;
    if (kept) {
        QDir().mkpath(f.fx.path("Acme"));
        write_file(f.fx.path("Acme/own.png"), png_picture());
        e = reopen_kept_page(f, file_link_page(file, "own.png"));
        QVERIFY(e);
    } else {
        server.route("/menu.htm", file_link_page(file, "/own.png"));
        server.route("/own.png", png_picture(), "image/png");
        e = open_new(f);
        QVERIFY(go_to(e, server.url("/menu.htm")));
    }
    QTRY_COMPARE(evaluate(e->WebBrowser1, "document.getElementById('picture').naturalWidth").toInt(), 3);
    check_no_action_reads_a_file(e->WebBrowser1);
    if (QTest::currentTestFailed()) return;
    QVERIFY(!holds_a_file(shown_in(e->WebBrowser1)));
    // The user's own click and Enter on the link may each be told, as any refused click is;
    // nothing else is.
    const QStringList boxes = f.fx.messages.box_texts();
    QVERIFY2(boxes.size() <= 2, qPrintable(boxes.join(u'\n')));
    for (const QString& box : boxes) QCOMPARE(box, "Warning: Not a web address. Not opened: " + file.toString());
}

void TestSaveWebPage::checks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("message");  // "" when stored
    QTest::addColumn<QString>("page");     // where the page went, below the program folder
    QTest::newRow("empty name") << "" << "r" << "" << "No Name Given/r.htm";
    QTest::newRow("blank name") << "   " << "r" << "Security Name must be filled in. " << "";
    QTest::newRow("reference of 100") << "Acme" << QString(100, u'r') << "" << "Acme/" + QString(100, u'r') + ".htm";
    QTest::newRow("reference of 101") << "Acme" << QString(101, u'r') << "Your Reference Name is too long" << "";
    QTest::newRow("no reference") << "Acme" << "" << "Reference Name must be filled in. " << "";
    QTest::newRow("taken reference") << "Acme" << "taken"
                                     << "Invalid Reference name. Must be unique (can't use same name twice)" << "";
    QTest::newRow("same reference, other security") << "Bolt" << "taken" << "" << "Bolt/taken.htm";
    QTest::newRow("colon in the name") << "Ac:me" << "r" << "" << "Ac me/r.htm";
    QTest::newRow("dot dot") << ".." << "r" << "" << "WebData/r.htm";
    QTest::newRow("dot") << "." << "r" << "" << "WebData/r.htm";
    QTest::newRow("existing empty folder") << "Empty" << "r" << "" << "Empty/r.htm";
}

void TestSaveWebPage::checks() {
    QFETCH(QString, name);
    QFETCH(QString, reference);
    QFETCH(QString, message);
    QFETCH(QString, page);
    ReferencesFixture f;
    QDir().mkpath(f.fx.path("Acme"));
    write_file(f.fx.path("Acme/taken.htm"), "an earlier page");
    QDir().mkpath(f.fx.path("Empty"));
    SaveWebPage* e = open_new(f);
    QSignalSpy loaded(e->WebBrowser1, &QWebEngineView::loadFinished);
    QVERIFY(loaded.wait(30000));
    e->security_name->setText(name);
    e->Your_reference_name->setText(reference);
    f.fx.messages.answers.enqueue(kAnswerYes);
    f.save();
    if (message.isEmpty()) {
        QCOMPARE(f.fx.messages.questions.size(), 0);
        QCOMPARE(f.core().current_screen, int(screen_edit_web_page));
        QCOMPARE(f.core().current_entry.entry.web.address, f.fx.path(page));
        QVERIFY(QFile::exists(f.fx.path(page)));
        if (name.isEmpty()) QCOMPARE(f.core().current_entry.entry.security, QString("No Name Given"));
    } else {
        QCOMPARE(f.fx.messages.questions.size(), 1);
        QCOMPARE(f.fx.messages.questions[0].second,
                 "Entry not Valid. Data NOT Saved. " + message + "\r\nWould you like to Correct this data?");
        QCOMPARE(f.core().current_screen, int(screen_new_web_page));
        QCOMPARE(f.entries_records(), 0);
    }
    // Nothing lands beside or above the program folder.
    QVERIFY(!QFile::exists(f.fx.path("r.htm")));
    QVERIFY(!QFile::exists(f.fx.path("../r.htm")));
}

void TestSaveWebPage::long_page_path_is_refused() {
    // The path written (page folder, name, ".htm") must fit the record's 200 letters.
    const QString deep = QString(60, u'p');
    ReferencesFixture f(deep);
    SaveWebPage* e = open_new(f);
    QSignalSpy loaded(e->WebBrowser1, &QWebEngineView::loadFinished);
    QVERIFY(loaded.wait(30000));
    const int fixed = int(f.core().program_folder().size()) + 1 + 30 + 1 + 4;
    e->security_name->setText(QString(30, u'N'));
    e->Your_reference_name->setText(QString(201 - fixed, u'r'));
    f.fx.messages.answers.enqueue(kAnswerYes);
    f.save();
    QCOMPARE(f.fx.messages.questions.size(), 1);
    QVERIFY(f.fx.messages.questions[0].second.contains(
        "Web Address + Reference Name is too long. Decrease size of Refererence Name"));
    e->Your_reference_name->setText(QString(200 - fixed, u'r'));
    f.save();
    QCOMPARE(f.core().current_screen, int(screen_edit_web_page));
    QCOMPARE(f.core().current_entry.entry.web.address.size(), 200);
}

void TestSaveWebPage::unloadable_page_asks_to_store_without_it_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("yes stores the entry") << int(kAnswerYes);
    QTest::newRow("no stays on the editor") << int(kAnswerNo);
}

void TestSaveWebPage::unloadable_page_asks_to_store_without_it() {
    QFETCH(int, answer);
    ReferencesFixture f;
    SaveWebPage* e = open_new(f);
    f.type(e->security_name, "Acme");
    bool ok = true;
    const QString address = QStringLiteral("http://127.0.0.1:%1/gone.htm").arg(LoopbackHttp::closed_port());
    QVERIFY(go_to(e, address, &ok));
    QVERIFY(!ok);
    e->Your_reference_name->setText("gone");
    f.fx.messages.answers.enqueue(answer);
    f.save();
    QCOMPARE(f.fx.messages.boxes.size(), 1);
    QVERIFY(f.fx.messages.box_texts()[0].startsWith("Error: Unable to save Web Page:"));
    QVERIFY(f.fx.messages.box_texts()[0].contains("The page could not be loaded"));
    QCOMPARE(f.fx.messages.questions.size(), 1);
    QCOMPARE(f.fx.messages.questions[0].second,
             QString("Web Page could not be loaded, so it was NOT Saved to your PC.\r\n"
                     "Would you like to save this entry without the Web Page?"));
    QVERIFY(!e->is_saving());
    // Neither answer keeps a page: the pane shows the engine's error page, not the article.
    QCOMPARE(QDir(f.fx.path("Acme")).entryList(QDir::Files), QStringList());
    Core& c = f.core();
    if (answer == kAnswerYes) {
        QCOMPARE(c.current_screen, int(screen_edit_web_page));
        QVERIFY(!e->is_modified());
        const SummaryEntry& s = c.SummaryData[c.current_entry.index];
        QCOMPARE(s.transaction, QString("Web Page"));
        QCOMPARE(s.security, QString("Acme"));
        QCOMPARE(s.web.present, kTrue);
        QCOMPARE(s.web.address, address);
        QCOMPARE(s.web.reference_name, QString("gone"));
        QCOMPARE(f.entries_records(), 2);
        f.press(button_summary);
        QCOMPARE(c.current_screen, int(screen_summary));
        QCOMPARE(f.fx.messages.questions.size(), 1);
    } else {
        QCOMPARE(c.current_screen, int(screen_new_web_page));
        QVERIFY(e->is_modified());
        QVERIFY(e->isVisible());
        QCOMPARE(f.entries_records(), 0);
    }
}

void TestSaveWebPage::unwritten_page_asks_to_store_without_it_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("yes stores the entry") << int(kAnswerYes);
    QTest::newRow("no stays on the editor") << int(kAnswerNo);
}

// A capture that wrote no page is asked about as a page that could not be loaded. (The
// page's place is a link into a folder that is not there: no file can be written at it.)
void TestSaveWebPage::unwritten_page_asks_to_store_without_it() {
    QFETCH(int, answer);
    LoopbackHttp server;
    server.route("/p.htm", "<html><head><title>P</title></head><body>p</body></html>");
    ReferencesFixture f;
    QDir().mkpath(f.fx.path("Acme"));
    QVERIFY(QFile::link(f.fx.path("no such folder/p.htm"), f.fx.path("Acme/p.htm")));
    SaveWebPage* e = open_new(f);
    f.type(e->security_name, "Acme");
    QVERIFY(go_to(e, server.url("/p.htm")));
    e->Your_reference_name->setText("p");
    f.fx.messages.answers.enqueue(answer);
    f.save();
    QCOMPARE(f.fx.messages.boxes.size(), 1);
    QVERIFY(f.fx.messages.box_texts()[0].startsWith("Error: Unable to save Web Page:" + f.fx.path("Acme/p.htm")));
    QCOMPARE(f.fx.messages.questions.size(), 1);
    QCOMPARE(f.fx.messages.questions[0].second,
             QString("Web Page could not be loaded, so it was NOT Saved to your PC.\r\n"
                     "Would you like to save this entry without the Web Page?"));
    QVERIFY(!e->is_saving());
    QVERIFY(!QFileInfo::exists(f.fx.path("no such folder")));
    Core& c = f.core();
    if (answer == kAnswerYes) {
        QCOMPARE(c.current_screen, int(screen_edit_web_page));
        QVERIFY(!e->is_modified());
        QCOMPARE(c.SummaryData[c.current_entry.index].web.address, server.url("/p.htm"));
        QCOMPARE(f.entries_records(), 2);
    } else {
        QCOMPARE(c.current_screen, int(screen_new_web_page));
        QVERIFY(e->is_modified());
        QCOMPARE(f.entries_records(), 0);
    }
}

void TestSaveWebPage::cancel_during_capture_stores_nothing() {
    LoopbackHttp server;
    server.route("/p.htm", "<html><head><title>P</title></head><body><img src=\"/a.gif\"><img src=\"/b.gif\"></body></html>");
    ReferencesFixture f;
    f.fx.http.by_url.insert(server.url("/a.gif"), kGif);
    f.fx.http.by_url.insert(server.url("/b.gif"), kGif);
    SaveWebPage* e = open_new(f);
    f.type(e->security_name, "Acme");
    QVERIFY(go_to(e, server.url("/p.htm")));
    e->Your_reference_name->setText("p");
    int during = 0;
    f.fx.http.during_get = [&](const QUrl&) {
        if (during++ > 0) return;
        // While the capture runs no other screen opens and no article is handed over.
        f.press(button_checklists);
        QCOMPARE(f.core().current_screen, int(screen_new_web_page));
        bool allowed = true;
        e->new_save_allowed(allowed);
        QVERIFY(!allowed);
        f.cancel();
    };
    f.save();
    QCOMPARE(f.fx.http.requests.size(), 1);
    QVERIFY(QFile::exists(f.fx.path("Acme/a.gif")));
    QVERIFY(!QFile::exists(f.fx.path("Acme/b.gif")));
    QVERIFY(!QFile::exists(f.fx.path("Acme/p.htm")));
    QCOMPARE(f.entries_records(), 0);
    QCOMPARE(f.core().current_screen, int(screen_summary));
    QVERIFY(!e->is_saving());
    QVERIFY(!e->isVisible());
}

void TestSaveWebPage::news_hand_off_names() {
    ReferencesFixture f;
    QDir().mkpath(f.fx.path("Acme"));
    write_file(f.fx.path("Acme/Earnings  up down.htm"), "1");
    write_file(f.fx.path("Acme/1-Earnings  up down.htm"), "2");
    SaveWebPage* e = open_new(f);
    QString name = " Acme ", symbol = "ACME", price = "$12.50", address = "about:blank",
            title = "Earnings: up/down?";
    e->got_data_from_news(name, symbol, price, address, title);
    QCOMPARE(title, QString("2-Earnings  up down"));
    QCOMPARE(e->Your_reference_name->text(), title);
    QCOMPARE(e->security_name->text(), QString("Acme"));
    QCOMPARE(e->security_price->text(), QString("12.50"));
    QCOMPARE(e->symbol_textbox->text(), QString("ACME"));
    QVERIFY(e->is_modified());

    // The longest title kept whole, and one letter more.
    QString forty = QString(39, u't') + u'z', forty_one = QString(40, u'u') + u'z';
    e->got_data_from_news(name, symbol, price, address, forty);
    QCOMPARE(forty, QString(39, u't') + u'z');
    e->got_data_from_news(name, symbol, price, address, forty_one);
    QCOMPARE(forty_one, QString(40, u'u'));

    // A long title with every unfit character, and a name that cannot be a folder.
    QString dots = "..", long_title = QString("A/B\\C:D*E?F\"G<H>I|J\tK\n") + QString(300, u'x');
    e->got_data_from_news(dots, symbol, price, address, long_title);
    QCOMPARE(long_title, QString("A B C D E F\"G H I J K ") + QString(18, u'x'));
    QDir().mkpath(f.fx.path("WebData"));
    write_file(f.fx.path("WebData/") + long_title + ".htm", "x");
    QString again = QString("A/B\\C:D*E?F\"G<H>I|J\tK\n") + QString(300, u'x');
    e->got_data_from_news(dots, symbol, price, address, again);
    QCOMPARE(again, "1-" + long_title);
}

void TestSaveWebPage::a_file_is_not_kept_and_asked_about_data() {
    // {file}: a file outside the program folder; {kept}: a page the program keeps; {server}: a site
    QTest::addColumn<QString>("typed");  // then Enter
    QTest::addColumn<QString>("over");   // typed over it afterwards, without Enter
    QTest::addColumn<int>("answer");     // -1: not asked
    QTest::newRow("a path, stored without it") << "{file}" << "" << int(kAnswerYes);
    QTest::newRow("a path, not stored") << "{file}" << "" << int(kAnswerNo);
    QTest::newRow("a file address, stored without it") << "file://{file}" << "" << int(kAnswerYes);
    QTest::newRow("a file shown, a site's address typed over it") << "{file}" << "{server}/p.htm" << int(kAnswerYes);
    QTest::newRow("a site shown, a path typed over it") << "{server}/p.htm" << "{file}" << int(kAnswerYes);
    QTest::newRow("a kept page shown, a path typed over it") << "{kept}" << "{file}" << int(kAnswerYes);
    QTest::newRow("a page the program keeps is stored as it is") << "{kept}" << "" << -1;
}

// A file of this computer shown in the pane is not kept as a web page: as for a page that
// could not be loaded, the user is told and asked whether to store the entry without it.
// A page the program keeps is stored as it is, and nothing else is written.
void TestSaveWebPage::a_file_is_not_kept_and_asked_about() {
    QFETCH(QString, typed);
    QFETCH(QString, over);
    QFETCH(int, answer);
    OutsideSecret outside;
    LoopbackHttp server;
    server.route("/p.htm", "<html><head><title>P</title></head><body>p</body></html>");
    ReferencesFixture f;
    QDir().mkpath(f.fx.path("Acme"));
    write_file(f.fx.path("Acme/kept.htm"), "<html><head><title>Kept</title></head><body>kept</body></html>");
    SaveWebPage* e = open_new(f);
    f.type(e->security_name, "Acme");
    auto place = [&](QString text) {
        return text.replace("{file}", outside.path).replace("{kept}", f.fx.path("Acme/kept.htm")).replace("{server}", server.url(""));
    };
    QVERIFY(go_to(e, place(typed)));
    QTRY_COMPARE(e->Web_address->text(), e->WebBrowser1->url().toString());
    over = place(over);
    const QString address = over.isEmpty() ? e->Web_address->text() : over;
    if (!over.isEmpty()) e->Web_address->setText(over);
    e->Your_reference_name->setText("p");
    if (answer >= 0) f.fx.messages.answers.enqueue(answer);
    f.save();
    if (answer >= 0) {
        QCOMPARE(f.fx.messages.box_texts(),
                 QStringList{"Error: Unable to save Web Page:" + f.fx.path("Acme/p.htm") +
                             ". Error: A file of this computer is not kept as a web page: " +
                             QUrl::fromLocalFile(outside.path).toString()});
        QCOMPARE(f.fx.messages.questions.size(), 1);
        QCOMPARE(f.fx.messages.questions[0].second,
                 QString("Web Page could not be loaded, so it was NOT Saved to your PC.\r\n"
                         "Would you like to save this entry without the Web Page?"));
    } else {
        QCOMPARE(f.fx.messages.box_texts(), QStringList());
        QCOMPARE(f.fx.messages.questions.size(), 0);
    }
    QVERIFY(!e->is_saving());
    QCOMPARE(QDir(f.fx.path("Acme")).entryList(QDir::Files), QStringList{"kept.htm"});
    Core& c = f.core();
    if (answer != kAnswerNo) {
        QCOMPARE(c.current_screen, int(screen_edit_web_page));
        QCOMPARE(c.SummaryData[c.current_entry.index].web.address, address);
        QCOMPARE(f.entries_records(), 2);
    } else {
        QCOMPARE(c.current_screen, int(screen_new_web_page));
        QVERIFY(e->is_modified());
        QCOMPARE(f.entries_records(), 0);
    }
}

void TestSaveWebPage::failed_save_keeps_the_page_for_a_retry() {
    ReferencesFixture f;
    // VarData.dat cannot be opened while a folder holds its name.
    QFile::remove(f.fx.path("VarData.dat"));
    QVERIFY(QDir(f.fx.dir.path()).mkdir("VarData.dat"));
    SaveWebPage* e = open_new(f);
    QSignalSpy loaded(e->WebBrowser1, &QWebEngineView::loadFinished);
    QVERIFY(loaded.wait(30000));
    f.type(e->security_name, "Acme");
    e->Your_reference_name->setText("kept");
    f.save();
    Core& c = f.core();
    QVERIFY(f.fx.messages.box_texts().value(0).startsWith("Error: "));
    QCOMPARE(c.current_screen, int(screen_new_web_page));
    QVERIFY(e->is_modified());
    QCOMPARE(f.entries_records(), 0);
    QVERIFY(QFile::exists(f.fx.path("Acme/kept.htm")));
    f.press(button_summary);
    QVERIFY(e->isVisible());

    // Once the file can be written, the page already kept is the entry's, not a rival name.
    QVERIFY(QDir(f.fx.dir.path()).rmdir("VarData.dat"));
    f.fx.messages.boxes.clear();
    f.save();
    QCOMPARE(f.fx.messages.questions.size(), 0);
    QCOMPARE(c.current_screen, int(screen_edit_web_page));
    QCOMPARE(c.current_entry.entry.web.address, f.fx.path("Acme/kept.htm"));
    QCOMPARE(f.entries_records(), 2);
}

QB_WEBENGINE_TEST_MAIN(TestSaveWebPage)
#include "tst_savewebpage.moc"
