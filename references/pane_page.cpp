#include "references/pane_page.h"

#include "core/core.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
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

// Watches, in the program's own script world, each document of a pane and the documents of
// its frames for the user's click or Enter on a link, and writes one console line for each,
// begun by the key %1: the link's address as it was at the press, or, when the click came
// from a tree no script sees into (a closed shadow root), that it did and the address of
// the focused link; for a click a page's listener kept from it, that it missed one. A
// page's scripts see neither this world nor these lines; events a script makes are not
// trusted.
const char kWatcher[] = R"js((function (key) {
  'use strict';
  var XLINK = 'http://www.w3.org/1999/xlink', mark = 'qbWatched' + key;
  // Elements a page may give a shadow root of its own.
  var HOSTS = /^(article|aside|blockquote|body|div|footer|h[1-6]|header|main|nav|p|section|span)$|-/;
  function link_in(path) {
    for (var i = 0; i < path.length; ++i) {
      var n = path[i];
      if (n.nodeType !== 1 || (n.localName !== 'a' && n.localName !== 'area')) continue;
      if (!n.hasAttribute('href') && !n.hasAttributeNS(XLINK, 'href')) continue;
      var address = n.href;
      if (typeof address !== 'string') {
        address = address.baseVal;
        try { address = new URL(address, n.baseURI).href; } catch (e) {}
      }
      if (address) return {node: n, address: address};
    }
    return null;
  }
  // The clicks the engine has dispatched in win: a page's listener can stop one from reaching
  // this world, yet not from being counted.
  function dispatched(win) {
    var counts = win.performance.eventCounts;
    return counts ? counts.get('click') + counts.get('auxclick') : 0;
  }
  // What names a click this world did not see: the focused link, for Enter; for the mouse,
  // whether the engine may name that link in place of the pointer's.
  function missed(here) {
    var focused = here.activeElement;
    while (focused && focused.shadowRoot && focused.shadowRoot.activeElement) focused = focused.shadowRoot.activeElement;
    var link = focused && link_in([focused]);
    return {missed: true, focused: link ? link.address : '',
            named: !!link && focused.matches(':focus-visible') && !focused.matches(':hover')};
  }
  function watch(win, late) {
    var doc;
    try {
      doc = win.document;
      if (doc[mark]) return;
      doc[mark] = true;
    } catch (e) {
      return;  // another site's frame: a watcher of its own watches it
    }
    // The clicks this watch's listeners have seen, and whether it looks for missed ones.
    var state = {seen: 0, counting: false}, pressed = null;
    function press(e) {
      if (!e.isTrusted || (e.type === 'keydown' ? e.key !== 'Enter' : e.button > 1)) return;
      pressed = link_in(e.composedPath());
    }
    function activated(e) {
      if (!e.isTrusted) return;
      if (state.last !== e) ++state.seen;
      state.last = e;
      // A window may hold the listeners of two watches: its document's and its parent's.
      if (e.button > 1 || e[mark]) return;
      e[mark] = true;
      var here = win.document, path = e.composedPath();
      var link = pressed && path.indexOf(pressed.node) >= 0 ? pressed : link_in(path);
      pressed = null;
      if (link) {
        console.debug(key + JSON.stringify({address: link.address}));
        return;
      }
      // Otherwise the click may have come from a tree of an element that no script sees into:
      // Enter's click on such an element, or a click of the mouse where the document shows
      // none of that element's own content.
      var top = path[0];
      while (top && top.getRootNode && top.getRootNode().host) top = top.getRootNode().host;
      if (!top || top.nodeType !== 1 || !HOSTS.test(top.localName)) return;
      var at = e.detail ? here.caretRangeFromPoint(e.clientX, e.clientY) : null;
      if (e.detail && (!at || top.contains(at.startContainer))) return;
      var focused = here.activeElement;
      while (focused && focused.shadowRoot && focused.shadowRoot.activeElement) focused = focused.shadowRoot.activeElement;
      focused = focused && link_in([focused]);
      console.debug(key + JSON.stringify({hidden: true, focused: focused ? focused.address : ''}));
    }
    // Tells whether listeners of this world, or this watch's own, are on the window: writing
    // a document anew takes them away.
    function probe(e) { (e[mark] = e[mark] || []).push(state); }
    function listening(own) {
      var e = new Event(mark);
      win.dispatchEvent(e);
      return own ? (e[mark] || []).indexOf(state) >= 0 : !!e[mark];
    }
    function listen() {
      state.seen = dispatched(win);
      win.addEventListener(mark, probe);
      win.addEventListener('mousedown', press, true);
      win.addEventListener('keydown', press, true);
      win.addEventListener('click', activated, true);
      win.addEventListener('auxclick', activated, true);
    }
    // Listeners put in later than the page's own may be kept from every click, however
    // busy the page keeps itself: the engine counts each click it has dispatched, so the
    // count tells one missed once its dispatch is done.
    function count_missed() {
      if (state.counting) return;
      state.counting = true;
      var timer = win.setInterval(function () {
        // Listeners put back by another watch count for themselves.
        if (!listening(true)) {
          win.clearInterval(timer);
          state.counting = false;
          return;
        }
        for (var n = dispatched(win); state.seen < n; ++state.seen)
          console.debug(key + JSON.stringify(missed(win.document)));
      }, 100);
    }
    if (!listening(false)) {
      listen();
      if (late) count_missed();
    }
    // A frame whose document its page writes gets no watcher of its own.
    new MutationObserver(function () {
      if (!listening(false)) {
        listen();
        count_missed();
      }
      for (var i = 0; i < win.length; ++i) watch(win[i], true);
    }).observe(doc, {childList: true, subtree: true});
  }
  watch(window);
})('%1'))js";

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

// The user's clicks and Enter in a pane, seen before the engine has them. The page is told
// of each (what a box names comes from the user's press). And a click or Enter on a link
// with Alt held makes the engine save what the link names, a local file as well, without
// asking the page: in a pane Alt changes neither, which the engine's own widgets are told
// before it sees them.
class PaneInput : public QObject {
public:
    explicit PaneInput(QWebEngineView* view) : QObject(view), view_(view) {
        view->installEventFilter(this);
        for (QWidget* child : view->findChildren<QWidget*>()) child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ChildPolished:
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                child->installEventFilter(this);
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // Other keys with Alt are the menus' and the page's own.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            break;
        default:
            return false;
        }
        auto* input = static_cast<QInputEvent*>(event);
        if (watched == view_->focusProxy())
            if (auto* page = dynamic_cast<PanePage*>(view_->page())) page->user_input(input);
        input->setModifiers(input->modifiers() & ~Qt::AltModifier);
        return false;
    }

private:
    QWebEngineView* view_;
};

} // namespace

// The page's own requests for local files. A page from the web gets none (the engine
// refuses them too); a page from disk gets as its document only a file it was asked to
// show, where that file really is, and the pictures that are in its folder or below it,
// or of their names beside it.
class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    LocalFileGuard(bool from_disk, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), from_disk_(from_disk) {}

    // The real paths of the files the page was asked to show.
    QSet<QString> documents;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const auto type = info.resourceType();
        if (from_disk_ && type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
            if (info.requestUrl().isLocalFile() && !documents.contains(real_path_of(info.requestUrl()))) info.block(true);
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
    : QWebEnginePage(parent), from_disk_(from_disk), guard_(new LocalFileGuard(from_disk, this)),
      key_(QUuid::createUuid().toString(QUuid::Id128)) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, !from_disk);
    // Without it a page from disk shows none of its own pictures; the guard keeps it to them.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, from_disk);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // A window asked for without the user's click is refused before the engine makes it:
    // each one made and thrown away held the page and the pane up, a page can ask for
    // thousands, and the pane opens none of them anyway.
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // The engine hands no one an address of a scheme it cannot show.
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    setUrlRequestInterceptor(guard_);
    // The program's own script world runs in a page from disk too.
    QWebEngineScript watcher;
    watcher.setName(QStringLiteral("pane"));
    watcher.setWorldId(QWebEngineScript::ApplicationWorld);
    watcher.setInjectionPoint(QWebEngineScript::DocumentCreation);
    watcher.setRunsOnSubFrames(true);
    watcher.setSourceCode(QString::fromUtf8(kWatcher).arg(key_));
    scripts().insert(watcher);
    connect(this, &QWebEnginePage::linkHovered, this, [this](const QString& url) { hovered_ = url; });
    // A pane has no other window: a web page the user asks one for shows in the pane. An
    // address of any other kind is told as the user's click on its link is. The window
    // itself is what holds a form's method and fields, so it is taken in, and waits beside
    // the pane for its first navigation to tell which it is.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        const QString scheme = request.requestedUrl().scheme().toLower();
        if (scheme != u"http" && scheme != u"https") return;
        // What it shows is a web page: it is a page of the web's kind.
        auto* window = new PanePage(false, QObject::parent());
        window->opener_ = this;
        window->waiting_ = true;
        request.openIn(window);
        // The engine forgets a page's interceptor when the page takes in a window.
        window->setUrlRequestInterceptor(window->guard_);
    });
}

bool PanePage::first_navigation(const QUrl& url, NavigationType type, bool is_main_frame) {
    waiting_ = false;
    QWebEngineView* view = opener_ ? QWebEngineView::forPage(opener_) : nullptr;
    // A form's submission shows in the pane as this window; anything else the pane goes to
    // itself, keeping its history.
    if (!view || type != NavigationTypeFormSubmitted) {
        if (view) QMetaObject::invokeMethod(opener_, [opener = opener_, url] { opener->setUrl(url); }, Qt::QueuedConnection);
        deleteLater();
        return false;
    }
    // Once the engine is done asking: the pane may have gone on meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, view = QPointer<QWebEngineView>(view), opener = opener_] {
            if (!view || !opener || view->page() != opener) {
                deleteLater();
                return;
            }
            view->setPage(this);
            opener->deleteLater();
        },
        Qt::QueuedConnection);
    return acceptNavigationRequest(url, type, is_main_frame);
}

void PanePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) {
    if (message.startsWith(key_)) activated(message.mid(key_.size()));
}

void PanePage::activated(const QString& report) {
    const QJsonObject told = QJsonDocument::fromJson(report.toUtf8()).object();
    QString address = told.value(QStringLiteral("address")).toString();
    // A link in a closed shadow root is seen by the engine's own hit test alone. Where the
    // pointer is on no link, that names the focused link, which the click did not take.
    if (address.isEmpty() && told.value(QStringLiteral("hidden")).toBool() &&
        hovered_ != told.value(QStringLiteral("focused")).toString())
        address = hovered_;
    // A click the page kept from the watcher is named as the user pressed: Enter's by the
    // focused link, the mouse's by the engine's hit test at the press, where that named a
    // link under the pointer and not one focused by the keyboard.
    if (told.value(QStringLiteral("missed")).toBool()) {
        if (pressed_by_key_)
            address = told.value(QStringLiteral("focused")).toString();
        else if (!told.value(QStringLiteral("named")).toBool() || pressed_ != told.value(QStringLiteral("focused")).toString())
            address = pressed_;
        pressed_.clear();
    }
    if (address.isEmpty()) return;
    const QUrl url(address);
    if (shows(url)) return;
    // The box waits for the user: it comes up once the engine is done with the click.
    QMetaObject::invokeMethod(this, [url] { core().shell_open_url(url); }, Qt::QueuedConnection);
}

void PanePage::user_input(const QInputEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        pressed_ = static_cast<const QMouseEvent*>(event)->button() > Qt::MiddleButton ? QString() : hovered_;
        pressed_by_key_ = false;
        break;
    case QEvent::MouseButtonRelease:
        // Released off the link, the click is not the link's.
        if (!pressed_by_key_ && hovered_ != pressed_) pressed_.clear();
        break;
    case QEvent::KeyPress:
        pressed_.clear();
        pressed_by_key_ = true;
        break;
    default:
        break;
    }
}

bool PanePage::shows(const QUrl& url) const {
    if (url.scheme().compare(u"javascript", Qt::CaseInsensitive) == 0) return true;
    if (!url.isLocalFile()) return shown_in_pane(url.scheme());
    // A page from disk leads to itself alone, a page from the web to no local file.
    return from_disk_ && QDir::cleanPath(url.toLocalFile()) == QDir::cleanPath(this->url().toLocalFile());
}

bool PanePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    if (waiting_) return first_navigation(url, type, is_main_frame);
    // Nothing of another scheme is handed on; the user's click on such a link is told by the watcher.
    if (!shown_in_pane(url.scheme())) return false;
    // A page from disk never leaves by itself: a refresh it holds, to the web or to a file,
    // would put another page in the place of the kept one.
    if (from_disk_ && is_main_frame && type == NavigationTypeRedirect) return false;
    if (!url.isLocalFile()) return true;
    // A local file is shown only as the page itself, and only when the program or the
    // user asked for it: neither a page from the web nor a page's own redirect, form or
    // frame leads to one, and a click in a page from disk leads nowhere but within it.
    if (type == NavigationTypeLinkClicked) return from_disk_ && is_main_frame && shows(url);
    if (!from_disk_ || !is_main_frame) return false;
    return type == NavigationTypeTyped || type == NavigationTypeBackForward || type == NavigationTypeReload;
}

void PanePage::set_up(QWebEngineView* view) {
    view->setPage(new PanePage(false, view));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [view](const QPoint& at) { show_menu(view, at); });
    new PaneInput(view);
}

PanePage* PanePage::of_kind(QWebEngineView* view, bool from_disk) {
    auto* current = dynamic_cast<PanePage*>(view->page());
    if (current && current->from_disk() == from_disk) return current;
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

void PanePage::load(QWebEngineView* view, const std::function<void()>& go) {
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

void PanePage::show(QWebEngineView* view, const QUrl& url) {
    PanePage* page = of_kind(view, is_from_disk(url));
    page->load(view, [page, url] {
        // The file as it is now: a link put in its place later leads nowhere.
        if (url.isLocalFile()) {
            const QString real = real_path_of(url);
            if (!real.isEmpty()) page->guard_->documents.insert(real);
        }
        page->setUrl(url);
    });
}

void PanePage::show_words(QWebEngineView* view, const QStringList& paragraphs) {
    // A page from disk runs no script, and loads no file but one it is asked to show.
    PanePage* page = replace(view, true);
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") +
                   paragraphs.value(0).toHtmlEscaped() +
                   QStringLiteral("</title></head><body style=\"font-family: sans-serif; white-space: pre-wrap; "
                                  "overflow-wrap: anywhere\">");
    for (const QString& paragraph : paragraphs) html += QStringLiteral("<p>") + paragraph.toHtmlEscaped() + QStringLiteral("</p>");
    html += QStringLiteral("</body></html>");
    const QUrl words(QStringLiteral("data:text/html;charset=utf-8;base64,") + QString::fromLatin1(html.toUtf8().toBase64()));
    page->load(view, [page, words] { page->setUrl(words); });
}

} // namespace qb
