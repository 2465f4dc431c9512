#include "core/text_helpers.h"

#include "core/codepage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qb {

double numeric_value(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) ++i;
    bool digits = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) { ++i; digits = true; }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) { ++i; digits = true; }
    }
    if (!digits) return 0.0;
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

QString address_as_read(const QString& address) {
    QString shown;
    shown.reserve(address.size());
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address[i];
        if (c.isSurrogate()) {
            if (c.isHighSurrogate() && i + 1 < address.size() && address[i + 1].isLowSurrogate()) {
                const QStringView pair(address.constData() + i, 2);
                ++i;
                const QChar::Category kind = QChar::category(QChar::surrogateToUcs4(pair[0], pair[1]));
                if (kind == QChar::Other_Format) shown += QString::fromLatin1(pair.toUtf8().toPercentEncoding());
                else shown += pair;
            } else {
                shown += QChar(QChar::ReplacementCharacter);  // half a character
            }
            continue;
        }
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: shown += QString::fromLatin1(QString(c).toUtf8().toPercentEncoding()); break;
        default: shown += c;
        }
    }
    return shown;
}

namespace {

const QChar kEllipsis(0x2026);

bool fits_in_message(const QString& text) {
    return text.size() <= kMostQuotedCharacters && text.count(u'\n') <= kMostQuotedLineBreaks;
}

bool splits_character(const QString& text, qsizetype at) {
    return at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate();
}

bool is_separator(QChar c) { return c == u'/' || c == u'\\'; }

// The beginning of a text up to the bounds of a quoted value, with "…" when that is not all.
QString cut_for_message(const QString& text, int most_line_breaks) {
    qsizetype end = std::min(text.size(), kMostQuotedCharacters);
    int breaks = 0;
    for (qsizetype i = 0; i < end; ++i) {
        if (text[i] == u'\n' && ++breaks > most_line_breaks) {
            end = i;
            if (end > 0 && text[end - 1] == u'\r') --end;
            break;
        }
    }
    if (end == text.size()) return text;
    if (splits_character(text, end)) --end;
    return text.left(end) + kEllipsis;
}

} // namespace

QString value_in_message(const QString& text) { return cut_for_message(text, kMostQuotedLineBreaks); }

// Cut before it is escaped: an escape stands whole, and the cost is the cut's, not the text's.
// Line breaks are escaped, so they do not count.
QString address_in_message(const QString& address) {
    return address_as_read(cut_for_message(address, std::numeric_limits<int>::max()));
}

QString path_in_message(const QString& path) {
    if (fits_in_message(path)) return path;
    // A third for the beginning, where the folder lies; the rest for the end, which names
    // the file. Each part ends or begins at a separator where one falls within it, and holds
    // no line break.
    constexpr qsizetype kHead = kMostQuotedCharacters / 3;
    constexpr qsizetype kTail = kMostQuotedCharacters - kHead - 1;
    qsizetype head = std::min(path.size(), kHead);
    if (const qsizetype line = QStringView(path).first(head).indexOf(u'\n'); line >= 0) head = line;
    for (qsizetype i = head; i > 0; --i) {
        if (is_separator(path[i - 1])) {
            head = i;
            break;
        }
    }
    if (splits_character(path, head)) --head;

    qsizetype from = std::max(head, path.size() - kTail);
    if (const qsizetype line = path.lastIndexOf(u'\n'); line >= from) from = line + 1;
    if (from > 0 && from < path.size() && !is_separator(path[from - 1])) {
        for (qsizetype i = from; i + 1 < path.size(); ++i) {
            if (is_separator(path[i])) {
                from = i + 1;
                break;
            }
        }
    }
    if (splits_character(path, from)) ++from;
    return path.left(head) + kEllipsis + path.mid(from);
}

QString paths_in_message(const QStringList& paths, qsizetype more) {
    QStringList listed;
    for (qsizetype i = 0; i < paths.size() && i < kMostListedPaths; ++i) listed << path_in_message(paths[i]);
    more += std::max<qsizetype>(0, paths.size() - kMostListedPaths);
    QString text = listed.join(QStringLiteral(", "));
    if (more > 0) text += QStringLiteral(", and %1 more").arg(more);
    return text;
}

QString currency_to_text(Currency value) {
    const bool negative = value < 0;
    // Work on the magnitude as unsigned so the most negative value is safe.
    const quint64 mag = negative ? quint64(0) - quint64(value) : quint64(value);
    QString s = QString::number(mag / 10000);
    quint64 frac = mag % 10000;
    if (frac) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0')) f.chop(1);
        s += u'.' + f;
    }
    return negative ? u'-' + s : s;
}

std::optional<Currency> currency_from_text(const QString& input) {
    const QString text = input.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    quint64 whole = 0;
    bool digits = false;
    constexpr quint64 kMaxWhole = quint64(std::numeric_limits<Currency>::max()) / 10000;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        whole = whole * 10 + quint64(text[i].unicode() - u'0');
        if (whole > kMaxWhole) return std::nullopt;
        digits = true;
    }
    quint64 frac = 0;
    int places = 0;
    int round_digit = 0;
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            digits = true;
            if (places < 4) { frac = frac * 10 + quint64(text[i].unicode() - u'0'); ++places; }
            else if (places == 4) { round_digit = text[i].unicode() - u'0'; ++places; }
        }
    }
    if (!digits || i != text.size()) return std::nullopt;
    while (places < 4) { frac *= 10; ++places; }
    quint64 mag = whole * 10000 + frac;
    if (round_digit >= 5) ++mag;   // banker's rounding is not worth it on the 5th decimal
    if (mag > quint64(std::numeric_limits<Currency>::max())) return std::nullopt;
    return negative ? -Currency(mag) : Currency(mag);
}

QString keep_digits_and_point(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if ((c >= u'0' && c <= u'9') || c == u'.') out += c;
    return out;
}

QString format_price_text(Currency price) {
    QString s = currency_to_text(price).trimmed();
    const qsizetype dot = s.indexOf(u'.');
    if (dot < 0) return s + ".00";
    if (s.size() - dot - 1 == 1) return s + "0";
    return s;
}

QString file_name_from_path(const QString& path) {
    const qsizetype p = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return p < 0 ? path : path.mid(p + 1);
}

int count_text_lines(const QString& text, int width, const CharWidth& char_width) {
    const qsizetype n = trim_blanks(text).size();
    int lines = 0, x = 0, w = 0, breaks = 0;
    for (qsizetype i = 0; i < n && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            ++lines;
            x = 0;
            ++breaks;
            continue;
        }
        const int t = char_width(c);
        x += t;
        w += t;
        if (c == u' ') w = 0;
        if (x > width) {
            ++lines;
            x = w;
            w = 0;
        }
    }
    if (x > 0) ++lines;
    if (lines < 1) lines = 1;
    if (lines == breaks) ++lines;
    return lines;
}

QString make_tag(const QString& key, const QString& value) {
    return QStringLiteral("<") + key + u'>' + value + QStringLiteral("<\\") + key + QStringLiteral(">\r\n");
}

QString get_tag(const QString& key, const QString& text) {
    const QString open = u'<' + key + u'>';
    const QString close = QStringLiteral("<\\") + key + u'>';
    const qsizetype p = text.indexOf(open);
    if (p < 0) return QString();
    const qsizetype q = text.indexOf(close, p);
    if (q < 0) return QString();
    const qsizetype start = p + open.size();
    if (q <= start) return QString();
    return text.mid(start, q - start);
}

TagReader::TagReader(const QString& text) : text_(text) {
    const QStringView t(text_);
    const qsizetype n = t.size();
    for (qsizetype p = 0; p < n; ++p) {
        if (t[p] != u'<') continue;
        // "<name>" is the '<', the name and the first '>' after it.
        const qsizetype last = std::min(n, p + 3 + kMaxIndexedName);  // a closing tag's backslash too
        qsizetype gt = p + 1;
        while (gt < last && t[gt] != u'>') ++gt;
        if (gt >= last || gt == p + 1) continue;
        const QStringView name = t.sliced(p + 1, gt - p - 1);
        if (name.front() == u'\\') {
            if (name.size() > 1) closes_[name.sliced(1)].append(p);
        } else if (!first_open_.contains(name)) {
            first_open_.insert(name, p);
        }
    }
}

QString TagReader::get(const QString& key) const {
    // Names the index cannot hold: a '>' ends a name, a leading '\\' makes it a closing tag.
    if (key.isEmpty() || key.size() > kMaxIndexedName || key.contains(u'>') || key.front() == u'\\')
        return get_tag(key, text_);
    const auto open = first_open_.constFind(QStringView(key));
    if (open == first_open_.constEnd()) return QString();
    const auto close = closes_.constFind(QStringView(key));
    if (close == closes_.constEnd()) return QString();
    const qsizetype p = *open;
    const auto q = std::lower_bound(close->cbegin(), close->cend(), p);
    if (q == close->cend()) return QString();
    const qsizetype start = p + key.size() + 2;
    if (*q <= start) return QString();
    return text_.mid(start, *q - start);
}

QString text_before_s_tag(const QString& text) {
    const qsizetype p = text.indexOf(QStringLiteral("<s>"));
    return p >= 0 ? text.left(p) : trim_blanks(text);
}

} // namespace qb
