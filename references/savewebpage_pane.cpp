// The web page editor's browser pane and the keeping of its page: navigation, the pane's
// events, the folder a page goes to and the capture itself.
#include "references/savewebpage.h"

#include "core/codepage.h"
#include "core/core.h"
#include "core/text_helpers.h"
#include "references/page_capture.h"
#include "references/pane_page.h"
#include "references/webengine_document.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace qb {
namespace {

constexpr int kLoadWaitMs = 20000;

} // namespace

void SaveWebPage::create_pane() {
    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    PanePage::set_up(WebBrowser1);
    connect(WebBrowser1, &QWebEngineView::loadStarted, this, [this] {
        // A load the page starts, by a click or by itself, leaves a page that showed.
        shown_before_load_ = load_state_ == Load::ok ? WebBrowser1->url() : QUrl();
        load_state_ = Load::loading;
    });
    connect(WebBrowser1, &QWebEngineView::titleChanged, this, [this] { WebBrowser1_TitleChange(); });
    connect(WebBrowser1, &QWebEngineView::loadFinished, this, [this](bool ok) { WebBrowser1_DocumentComplete(ok); });
}

void SaveWebPage::navigate(const QString& address) {
    load_state_ = Load::loading;
    PanePage::show(WebBrowser1, typed_address(address));
}

void SaveWebPage::open_stored(const QString& address) {
    const PageToOpen page = kept_page_to_open(address, core().program_folder());
    load_state_ = Load::loading;
    // Read as kept_page_to_open reads it: a path without a folder of its own is one in the program folder.
    if (page.read)
        PanePage::show(WebBrowser1, QUrl::fromUserInput(page.address, core().program_folder(), QUrl::AssumeLocalFile));
    else
        PanePage::show_words(WebBrowser1, {QStringLiteral("The web page of this entry is not on this computer:"),
                                           address_as_read(address)});
}

void SaveWebPage::Back_Click() {
    if (WebBrowser1->history()->canGoBack()) WebBrowser1->back();
}

void SaveWebPage::Forward_Click() {
    if (WebBrowser1->history()->canGoForward()) WebBrowser1->forward();
}

void SaveWebPage::WebBrowser1_TitleChange() {
    set_address_font(false);
    const QString current = WebBrowser1->url().toString();
    // The start page is never the address to keep.
    if (current.left(40).toLower() == start_page.left(40).toLower()) return;
    // A stored entry's box shows the address it keeps, whatever the pane shows.
    if (address_locked_) return;
    Web_address->setText(current);
    add_or_edit_ongoing = true;
}

void SaveWebPage::WebBrowser1_DocumentComplete(bool ok) {
    // One the pane refused (an address it does not show) ends as a failed load with that
    // page still shown, and still the one to keep.
    const bool stayed = !ok && !shown_before_load_.isEmpty() && WebBrowser1->url() == shown_before_load_;
    load_state_ = ok || stayed ? Load::ok : Load::failed;
    hide_wait_window();
}

bool SaveWebPage::ensure_webdata_folder() {
    if (!QFileInfo(webdata_folder_path).isDir()) QDir().mkpath(webdata_folder_path);
    return true;
}

QString SaveWebPage::planned_page_folder() const {
    const QString name = security_name->text();
    return usable_folder_name(name) ? core().program_folder() + u'/' + name + u'/' : webdata_folder_path;
}

bool SaveWebPage::make_security_folder() {
    const QString name = security_name->text();
    QString why;
    if (usable_folder_name(name)) {
        const QString folder = core().program_folder() + u'/' + name + u'/';
        const QFileInfo info(folder.chopped(1));
        // A folder that is there, empty or not, is used as it is.
        if (info.isDir() || (!info.exists() && QDir().mkdir(info.filePath()))) {
            security_folder_path = folder;
            return true;
        }
        why = info.exists() ? QStringLiteral("A file of that name is in the way.") : QStringLiteral("The folder could not be made.");
    } else {
        why = QStringLiteral("The name cannot name a folder.");
    }
    security_folder_path.clear();
    core().show_message(msg_debug_data, QStringLiteral("Could not create directory from security name: ") + value_in_message(name) +
                                            QStringLiteral(". Using WebData directory for storage. Error: ") + why);
    return false;
}

bool SaveWebPage::reference_name_available() {
    if (core().current_entry.mode != mode_new) return move_data_for_edit();
    if (!make_security_folder() && !ensure_webdata_folder()) return false;
    const QString reference = trim_blanks(Your_reference_name->text());
    const QString path = page_folder() + reference + QStringLiteral(".htm");
    // The page this entry's own capture wrote, before its entry could be stored, is no rival.
    if (QFileInfo::exists(path) && path != captured_page_path_) return false;
    return !reference.isEmpty();
}

bool SaveWebPage::page_is_loaded() {
    if (load_state_ == Load::loading) {
        QEventLoop loop;
        QTimer::singleShot(kLoadWaitMs, &loop, &QEventLoop::quit);
        connect(WebBrowser1, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return load_state_ != Load::failed;
}

SaveWebPage::Capture SaveWebPage::save_web_page_to_disk() {
    QPointer<SaveWebPage> self(this);
    const QString reference = trim_blanks(Your_reference_name->text());
    QString page_path = page_folder() + reference + QStringLiteral(".htm");
    auto refuse = [&](const QString& why, const QUrl& address) {
        hide_wait_window();
        core().show_message(msg_error, QStringLiteral("Unable to save Web Page:") + path_in_message(page_path) +
                                           QStringLiteral(". Error: ") + why + address_in_message(address.toString()));
        return Capture::refused;
    };
    const bool loaded = page_is_loaded();
    if (!self) return Capture::stopped;
    // A file of this computer is never captured: nothing in a pane reads one to save it. A
    // page the program keeps is the entry's as it is; any other file is not kept. The box may
    // name one while the pane shows a site, or the other way round.
    const QUrl typed = typed_address(Web_address->text()), shown = WebBrowser1->url();
    if (typed.isLocalFile() || shown.isLocalFile()) {
        for (const QUrl& file : {typed, shown})
            if (file.isLocalFile() && !is_kept_page(file.toLocalFile(), core().program_folder()))
                return refuse(QStringLiteral("A file of this computer is not kept as a web page: "), file);
        hide_wait_window();
        return Capture::kept;
    }
    // An error page is not the article: nothing is kept.
    if (!loaded) return refuse(QStringLiteral("The page could not be loaded: "), WebBrowser1->url());
    if (!web_save_ongoing) return Capture::stopped;
    PageCapture::Hooks hooks;
    hooks.keep_going = [self] { return self && self->web_save_ongoing; };
    hooks.let_events_run = [] { QApplication::processEvents(); };
    PageCapture capture(core().platform().http, page_folder(), hooks);
    WebEngineDocument document(WebBrowser1->page());
    const PageCapture::Result result = capture.run(document, reference, page_path);
    if (!self) return Capture::stopped;
    if (result == PageCapture::Result::stopped) return Capture::stopped;
    // No page was written: the entry is kept without one only if the user says so.
    if (result == PageCapture::Result::page_not_written) {
        hide_wait_window();
        return Capture::refused;
    }
    Web_address->setText(page_path);
    captured_page_path_ = page_path;
    return Capture::saved;
}

} // namespace qb
