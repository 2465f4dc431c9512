/*
 * Finds the tags of pref.dat's keys in text and rebuilds tagged text from them. for_each_key_tag
 * scans every '<', reads an optional backslash and a name of letters, digits and underscores
 * ending in '>', and passes tags of known keys to a callback that can stop the scan.
 * pref_key_tag_in stops at the first such tag. clean_pref_tagged_text collects them all, pairs
 * each inner key's first opening with the closing right after it, and rewrites them with make_tag.
 */
#include "core/pref_tags.h"

#include "core/text_helpers.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringView>

#include <algorithm>

namespace qb {
namespace {

bool all_digits(QStringView t) {
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The keys inside the tagged texts of the links and the quote list.
bool is_inner_key(QStringView name) {
    if (name == QLatin1String("numlinks") || name == QLatin1String("numquotes")) return true;
    for (const char* prefix : {"button", "link", "desc", "quote"}) {
        const QLatin1String p(prefix);
        // "link12" matches; "link" alone does not, because all_digits needs at least one digit.
        if (name.startsWith(p) && all_digits(name.mid(p.size()))) return true;
    }
    return false;
}

bool is_pref_key(QStringView name) {
    static const char* const keys[] = {
        "tiponstartup", "nexttipindex", "touronstartup", "textcolor",       "custom_links",   "trans_type",
        "quotes",       "chartperiod",  "charttrans1",   "charttrans2",     "charttrans3",    "websec",
        "websec_desc",  "webscreen",    "webscreen_desc", "webcompany",     "webcompany_desc", "websnapshot",
        "websnapshot_desc", "webfav",   "webfav_desc"};
    for (const char* k : keys)
        if (name == QLatin1String(k)) return true;
    return is_inner_key(name);
}

bool is_name_char(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

struct KeyTag {
    qsizetype at;   // the '<'
    qsizetype end;  // just past the '>'
    QStringView name;
    bool closing;
};

// Every tag of a key in text, in order. Tags hold no '<', so they never overlap.
template <typename Found>
void for_each_key_tag(QStringView text, Found&& found) {
    for (qsizetype lt = text.indexOf(u'<'); lt >= 0; lt = text.indexOf(u'<', lt + 1)) {
        qsizetype p = lt + 1;
        const bool closing = p < text.size() && text[p] == u'\\';
        if (closing) ++p;
        const qsizetype from = p;
        while (p < text.size() && is_name_char(text[p])) ++p;
        // A '<' not followed by a name and '>' is skipped. The scan resumes just after that '<',
        // so "<<quotes>" still finds "<quotes>".
        if (p == from || p >= text.size() || text[p] != u'>') continue;
        const QStringView name = text.mid(from, p - from);
        // Only a callback returning false ends the scan early.
        if (is_pref_key(name) && !found(KeyTag{lt, p + 1, name, closing})) return;
    }
}

} // namespace

QString pref_key_tag_in(const QString& value) {
    QString tag;
    for_each_key_tag(value, [&](const KeyTag& t) {
        tag = value.mid(t.at, t.end - t.at);
        return false;
    });
    return tag;
}

QString clean_pref_tagged_text(const QString& text) {
    QList<KeyTag> tags;
    for_each_key_tag(text, [&](const KeyTag& t) {
        tags.append(t);
        return true;
    });
    // Text with no key tag is given back untouched.
    if (tags.isEmpty()) return text;
    // As get_tag reads: the first opening of a key, and the first closing after it.
    QList<qsizetype> first_opens;
    QSet<QStringView> opened;
    QHash<QStringView, QList<qsizetype>> closes;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const KeyTag& t = tags[i];
        if (t.closing) {
            closes[t.name].append(i);
        } else if (is_inner_key(t.name) && !opened.contains(t.name)) {
            opened.insert(t.name);
            first_opens.append(i);
        }
    }
    QString out;
    for (const qsizetype i : std::as_const(first_opens)) {
        const KeyTag& open = tags[i];
        QStringView value;
        const auto close_list = closes.constFind(open.name);
        if (close_list != closes.constEnd()) {
            // The value is taken only when the first closing after the opening is the very next
            // key tag. For example, <link1>, <desc1>, <\link1> puts the closing at index 2, not 1,
            // so link1 is written empty.
            const auto q = std::upper_bound(close_list->cbegin(), close_list->cend(), i);
            // Clean when no other key's tag stands between the two.
            if (q != close_list->cend() && *q == i + 1) value = QStringView(text).mid(open.end, tags[*q].at - open.end);
        }
        // Every first opening yields a tag, so a key with no clean closing still appears, with an
        // empty value.
        out += make_tag(open.name.toString(), value.toString());
    }
    return out;
}

} // namespace qb
