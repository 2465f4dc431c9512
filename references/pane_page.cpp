#include "references/pane_page.h"

#include "core/core.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>

namespace qb {
namespace {

// The schemes a pane shows itself.
bool shown_in_pane(const QString& scheme) {
    static const QStringList shown = {"http", "https", "file", "about", "data", "blob"};
    return shown.contains(scheme, Qt::CaseInsensitive);
}

// Schemes the engine serves itself. It asks about them as about any page's navigation, a
// page's own timer or frame included; about any other scheme it asks only before it would
// hand the address to the desktop, and then only after the user's click or key in the
// page (the policy set below).
bool served_by_engine(const QString& scheme) {
    static const QStringList served = {"",       "ws",     "wss",          "qrc",      "filesystem", "javascript",
                                       "chrome", "chrome-error", "chrome-untrusted", "devtools", "view-source"};
    return served.contains(scheme, Qt::CaseInsensitive);
}

// The engine answers a click in well under a second. A refusal later than this is not the
// click's: a page's own doing, or one held up behind a page's work.
constexpr qint64 kAnswerWithinMs = 1000;

// The engine's console line when it keeps a page from the web from a local file.
const QString kLocalFileRefused = QStringLiteral("Not allowed to load local resource: ");

// Whether path is in folder where it really is: a link there to a file elsewhere is not.
bool really_in(const QString& path, const QString& folder) {
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString home = QFileInfo(folder).canonicalFilePath();
    return !real.isEmpty() && !home.isEmpty() && real.startsWith(home + u'/');
}

// Where the file the engine reads for a file address really is; empty when nothing is
// there. The engine reads the address's path on this machine, whatever host it names.
QString real_path_of(const QUrl& url) {
    return QFileInfo(QDir::cleanPath(url.path(QUrl::FullyDecoded))).canonicalFilePath();
}

// What a pane's menu offers: going back and forth, editing and copying. Saving a page, a
// link, a picture or a medium reads what it names, a local file as well, past the guard; a
// page's source, an inspector and windows of their own are no pane's.
bool offered_in_menu(QWebEnginePage* page, QAction* action) {
    using A = QWebEnginePage;
    static constexpr A::WebAction kOffered[] = {
        A::Back, A::Forward, A::Stop, A::Reload, A::Cut, A::Copy, A::Paste, A::Undo, A::Redo,
        A::SelectAll, A::PasteAndMatchStyle, A::Unselect, A::CopyLinkToClipboard, A::CopyImageToClipboard,
        A::CopyImageUrlToClipboard, A::CopyMediaUrlToClipboard, A::ToggleMediaControls, A::ToggleMediaLoop,
        A::ToggleMediaPlayPause, A::ToggleMediaMute, A::ExitFullScreen};
    return std::any_of(std::begin(kOffered), std::end(kOffered), [&](A::WebAction a) { return page->action(a) == action; });
}

// The view's own menu at, without what no pane offers.
void show_menu(QWebEngineView* view, const QPoint& at) {
    QMenu* menu = view->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* kept = nullptr;
    for (QAction* action : menu->actions()) {
        const bool keep = action->isSeparator() ? kept && !kept->isSeparator() : offered_in_menu(view->page(), action);
        if (keep)
            kept = action;
        else
            menu->removeAction(action);
    }
    if (kept && kept->isSeparator()) menu->removeAction(kept);
    if (menu->isEmpty()) {
        menu->deleteLater();
        return;
    }
    menu->popup(view->mapToGlobal(at));
}

// A click or Enter on a link with Alt held makes the engine save what the link names, a
// local file as well, without asking the page: in a pane Alt changes neither, which the
// engine's own widgets are told before it sees them.
class AltTakenFromLinks : public QObject {
public:
    explicit AltTakenFromLinks(QWebEngineView* view) : QObject(view) {
        view->installEventFilter(this);
        for (QWidget* child : view->findChildren<QWidget*>()) child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ChildPolished:
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                child->installEventFilter(this);
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // Other keys with Alt are the menus' and the page's own.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter) break;
            [[fallthrough]];
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* input = static_cast<QInputEvent*>(event);
            input->setModifiers(input->modifiers() & ~Qt::AltModifier);
            break;
        }
        default:
            break;
        }
        return false;
    }
};

} // namespace

// The page's own requests for local files. A page from the web gets none (the engine
// refuses them too); a page from disk gets as its document only a file it was asked to
// show, where that file really is, and the pictures that are in its folder or below it,
// or of their names beside it. A page showing an address unread gets no document at all.
class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    LocalFileGuard(bool from_disk, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), from_disk_(from_disk) {}

    // The real paths of the files the page was asked to show.
    QSet<QString> documents;
    // True while the page shows an address unread.
    bool unread = false;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const auto type = info.resourceType();
        if (from_disk_ && type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
            if (unread || (info.requestUrl().isLocalFile() && !documents.contains(real_path_of(info.requestUrl()))))
                info.block(true);
            return;
        }
        if (!info.requestUrl().isLocalFile()) return;
        const bool picture =
            type == QWebEngineUrlRequestInfo::ResourceTypeImage || type == QWebEngineUrlRequestInfo::ResourceTypeFavicon;
        if (!from_disk_ || !picture || !info.firstPartyUrl().isLocalFile()) {
            info.block(true);
            return;
        }
        const QString folder = QFileInfo(QDir::cleanPath(info.firstPartyUrl().toLocalFile())).path();
        const QString path = QDir::cleanPath(info.requestUrl().toLocalFile());
        if (path.startsWith(folder + u'/')) {
            if (!really_in(path, folder)) info.block(true);
            return;
        }
        // A page kept before its folder moved names its pictures by the file addresses they
        // had then: the picture of that name beside the page is the one it kept.
        const QString beside = folder + u'/' + QFileInfo(path).fileName();
        if (QFileInfo(beside).isFile() && really_in(beside, folder))
            info.redirect(QUrl::fromLocalFile(beside));
        else
            info.block(true);
    }

private:
    bool from_disk_;
};

PanePage::PanePage(bool from_disk, QObject* parent)
    : QWebEnginePage(parent), from_disk_(from_disk), guard_(new LocalFileGuard(from_disk, this)) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, !from_disk);
    // Without it a page from disk shows none of its own pictures; the guard keeps it to them.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, from_disk);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // Before the engine hands an address of a scheme it cannot show to the desktop, it asks
    // acceptNavigationRequest, which never agrees. Under this policy it asks only after the
    // user's click or key: the click is told why nothing opened, a page's own doings are not.
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
    setUrlRequestInterceptor(guard_);
    // No page gets a window of its own; a click for one at a local file or an address of
    // such a scheme is told as the same link in the page is.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        const QUrl url = request.requestedUrl();
        const bool told = url.isLocalFile() || (!shown_in_pane(url.scheme()) && !served_by_engine(url.scheme()));
        if (request.isUserInitiated() && told) not_shown(url);
    });
    QCoreApplication::instance()->installEventFilter(this);
}

bool PanePage::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool starts = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress;
    if (!starts && type != QEvent::MouseButtonRelease && type != QEvent::KeyRelease) return false;
    // The view's own widget takes its mouse and keys.
    const QWebEngineView* view = QWebEngineView::forPage(this);
    if (!view || watched != view->focusProxy()) return false;
    if (starts) ++inputs_;
    since_input_.start();
    const auto* mouse = type == QEvent::MouseButtonRelease ? static_cast<QMouseEvent*>(event) : nullptr;
    if (mouse && !from_disk_ && (mouse->button() == Qt::LeftButton || mouse->button() == Qt::MiddleButton))
        look_under_click(mouse->position());
    return false;
}

void PanePage::not_shown(const QUrl& url) {
    // Told only as the answer to the user's last click or key in the pane, once, and at
    // once: the engine may refuse more than one address for one click (the windows its
    // script asks for), or hand on a refusal after the user has clicked elsewhere.
    if (answered_ == inputs_ || !since_input_.isValid() || since_input_.elapsed() > kAnswerWithinMs) return;
    answered_ = inputs_;
    // The box waits for the user: it comes up once the engine has its answer.
    QMetaObject::invokeMethod(this, [url] { core().shell_open_url(url); }, Qt::QueuedConnection);
}

void PanePage::look_under_click(QPointF at) {
    at /= zoomFactor();
    const int input = inputs_;
    // Asked in the program's own script world: the page's scripts cannot answer for it.
    runJavaScript(QStringLiteral("(function (e) { var a = e && e.closest('a[href], area[href]');"
                                 " return a && typeof a.href == 'string' ? a.href : ''; })"
                                 "(document.elementFromPoint(%1, %2))")
                      .arg(at.x())
                      .arg(at.y()),
                  QWebEngineScript::ApplicationWorld, [this, input](const QVariant& link) {
                      // No answer: the page went.
                      if (!link.isValid()) return;
                      const QUrl url(link.toString());
                      if (!url.isLocalFile()) return;
                      clicked_file_ = url;
                      clicked_file_input_ = input;
                      tell_refused_file();
                  });
}

void PanePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) {
    if (from_disk_ || !message.startsWith(kLocalFileRefused)) return;
    if (refused_files_input_ != inputs_) {
        refused_files_.clear();
        refused_files_input_ = inputs_;
    }
    // The click's own refusal comes first after it; a page may add its own without end.
    if (refused_files_.size() < 16) refused_files_ << QUrl(message.mid(kLocalFileRefused.size()));
    tell_refused_file();
}

void PanePage::tell_refused_file() {
    // The click's own link, not a file the page reached for by itself meanwhile.
    if (clicked_file_input_ != inputs_ || refused_files_input_ != inputs_ || !refused_files_.contains(clicked_file_)) return;
    clicked_file_input_ = -1;
    not_shown(clicked_file_);
}

bool PanePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    // A page showing an address unread goes nowhere: the file it was given is refused by the guard.
    if (guard_->unread) return is_main_frame && type == NavigationTypeTyped && url.isLocalFile();
    const QString scheme = url.scheme();
    if (!shown_in_pane(scheme)) {
        // Asked about any other scheme, the engine is about to hand the address to the
        // desktop after the user's click: the program's rule refuses it instead, and says so.
        if (!served_by_engine(scheme)) not_shown(url);
        return false;
    }
    // A page from disk never leaves by itself: a refresh it holds, to the web or to a file,
    // would put another page in the place of the kept one.
    if (from_disk_ && is_main_frame && type == NavigationTypeRedirect) return false;
    if (!url.isLocalFile()) return true;
    // A local file is shown only as the page itself, and only when the program or the
    // user asked for it: neither a page from the web nor a page's own redirect, form or
    // frame leads to one, and a click in a page from disk leads nowhere but within it.
    if (type == NavigationTypeLinkClicked) {
        const bool itself = QDir::cleanPath(url.toLocalFile()) == QDir::cleanPath(this->url().toLocalFile());
        if (from_disk_ && is_main_frame && itself) return true;
        // The user is told, as of a click on any address the pane does not show.
        not_shown(url);
        return false;
    }
    if (!from_disk_ || !is_main_frame) return false;
    return type == NavigationTypeTyped || type == NavigationTypeBackForward || type == NavigationTypeReload;
}

void PanePage::set_up(QWebEngineView* view) {
    view->setPage(new PanePage(false, view));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [view](const QPoint& at) { show_menu(view, at); });
    new AltTakenFromLinks(view);
}

PanePage* PanePage::of_kind(QWebEngineView* view, bool from_disk) {
    auto* current = dynamic_cast<PanePage*>(view->page());
    if (current && current->from_disk() == from_disk && !current->unread_only_) return current;
    return replace(view, from_disk);
}

PanePage* PanePage::replace(QWebEngineView* view, bool from_disk) {
    auto* current = view->page();
    auto* page = new PanePage(from_disk, view);
    view->setPage(page);
    // It may be the page whose signal or script answer is running now.
    if (current) current->deleteLater();
    return page;
}

void PanePage::load(QWebEngineView* view, const QUrl& url, bool read) {
    const auto go = [this, url, read] {
        guard_->unread = !read;
        // The file as it is now: a link put in its place later leads nowhere.
        if (read && url.isLocalFile()) {
            const QString real = real_path_of(url);
            if (!real.isEmpty()) guard_->documents.insert(real);
        }
        setUrl(url);
    };
    // The first page asked for in a window makes the pane draw through Qt Quick, and Qt
    // replaces the window's native window there and then, dropping the keys it has already
    // taken from the window system for the old one. Asked for while Ctrl+W or a click is
    // handled, that would lose the keys typed right behind them: the page is asked for once
    // those have reached the field.
    const QWindow* native = view->window()->windowHandle();
    if (native && native->surfaceType() == QSurface::RasterSurface) {
        QTimer::singleShot(0, this, [this, view = QPointer<QWebEngineView>(view), go] {
            if (view && view->page() == this) go();
        });
        return;
    }
    go();
}

void PanePage::show(QWebEngineView* view, const QUrl& url) { of_kind(view, is_from_disk(url))->load(view, url, true); }

void PanePage::show_unread(QWebEngineView* view, const QUrl& url) {
    // A page of its own, given no address but a file's, whose reading the guard refuses: a
    // javascript: address would run in whatever page it found, and one of another scheme
    // shows or runs what it holds. For any other the root folder's address stands, which
    // the guard refuses as well, so that the load ends as a missing file's does.
    PanePage* page = replace(view, true);
    // Its only document is the engine's page for the failed load, whose words its own
    // script fills in; without them the user sees an empty pane. Being the one page from
    // disk that runs a script, it shows no other address.
    page->unread_only_ = true;
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    page->load(view, url.isLocalFile() ? url : QUrl(QStringLiteral("file:///")), false);
}

} // namespace qb
