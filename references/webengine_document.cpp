/*
 * Gives the page capture read and write access to a QWebEnginePage's document by running scripts
 * in the application world and waiting for each answer. picture_sources must run first. It copies
 * the document into a windowless one, lists the resolved addresses of its pictures and leaves the
 * copy in window.qbCapture. set_picture_sources rewrites the copy's pictures. inner_html returns
 * the copy's markup and drops it, so later calls on either find nothing until picture_sources runs
 * again.
 */
#include "references/webengine_document.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>

namespace qb {

std::optional<QVariant> WebEngineDocument::run(const QString& script) {
    if (!page_) return std::nullopt;
    struct Answer {
        bool done = false;
        QVariant value;
    };
    // Shared, because after a time-out the callback can still arrive and must write to live memory
    // rather than to this frame.
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    // The callback quits the loop only while the loop exists, so an answer that comes after this
    // call has returned does nothing to it.
    QPointer<QEventLoop> guard(&loop);
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer, guard](const QVariant& v) {
        answer->done = true;
        answer->value = v;
        if (guard) guard->quit();
    });
    // If the answer is already in, the loop is skipped, because its quit came before exec and
    // would not end it.
    if (!answer->done) {
        QTimer::singleShot(kScriptTimeoutMs, &loop, &QEventLoop::quit);
        QObject::connect(page_.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A script that answered null still counts as done; only a time-out or a destroyed page gives
    // nullopt.
    if (!answer->done) return std::nullopt;
    return answer->value;
}

std::optional<QStringList> WebEngineDocument::picture_sources() {
    // The copy lives in a document of its own, without a window: nothing in it loads or
    // runs, and the page's observers watch only their own document. Its elements stand in
    // the same order as the live ones, whose src the live document resolves.
    static const QString script = QStringLiteral(R"js((function () {
  var live = document.documentElement;
  if (!live) return null;
  var copy = document.implementation.createHTMLDocument('');
  var root = copy.importNode(live, true);
  copy.replaceChild(root, copy.documentElement);
  var all = [live].concat(Array.from(live.getElementsByTagName('*')));
  var copies = [root].concat(Array.from(root.getElementsByTagName('*')));
  var found = [], sources = [];
  for (var i = 0; i < all.length; i++) {
    var e = all[i], tag = String(e.tagName).toUpperCase();
    if (tag == 'IMG' || (tag == 'INPUT' && String(e.type).toLowerCase() == 'image')) {
      found.push(copies[i]);
      sources.push(String(e.src || ''));
    }
  }
  window.qbCapture = {root: root, pictures: found};
  return {sources: sources, base: document.querySelector('base[href]') !== null};
})())js");
    const std::optional<QVariant> v = run(script);
    if (!v || !v->canConvert<QVariantMap>()) return std::nullopt;
    const QVariantMap answer = v->toMap();
    const QVariant list = answer.value(QStringLiteral("sources"));
    if (!list.canConvert<QVariantList>()) return std::nullopt;
    QStringList sources;
    for (const QVariant& s : list.toList()) sources << s.toString();
    // Set only on a full answer; otherwise the earlier value, true at first, stays.
    base_ = answer.value(QStringLiteral("base")).toBool();
    return sources;
}

bool WebEngineDocument::set_picture_sources(const QStringList& sources) {
    // Encoding the list as JSON turns it into a script array literal, with quotes and backslashes
    // in addresses escaped.
    const QByteArray list = QJsonDocument(QJsonArray::fromStringList(sources)).toJson(QJsonDocument::Compact);
    // An empty entry keeps its picture's src. With three pictures and two sources, the first two
    // pictures are rewritten and the result is false.
    const QString script = QStringLiteral(R"js((function (sources) {
  var capture = window.qbCapture;
  if (!capture) return false;
  var found = capture.pictures;
  for (var i = 0; i < found.length && i < sources.length; i++)
    if (sources[i] !== '') found[i].setAttribute('src', sources[i]);
  return found.length == sources.length;
})(%1))js")
                               .arg(QString::fromUtf8(list));
    const std::optional<QVariant> v = run(script);
    return v && v->toBool();
}

std::optional<QString> WebEngineDocument::inner_html() {
    // The copy is read once, and let go.
    const std::optional<QVariant> v = run(QStringLiteral(R"js((function () {
  var capture = window.qbCapture;
  window.qbCapture = null;
  return capture ? capture.root.innerHTML : null;
})())js"));
    // Null when the copy was already read or never made.
    if (!v || !v->isValid() || v->isNull()) return std::nullopt;
    return v->toString();
}

} // namespace qb
