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

namespace {

const QChar kEllipsis(0x2026);

bool is_separator(QChar c) { return c == u'/' || c == u'\\'; }

// Characters that are not seen but change what is seen around them.
bool is_unseen(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

// One character of a text as a message shows it: an unseen one as the percent escapes of
// its UTF-8 bytes, half a character as U+FFFD.
struct Shown {
    qsizetype units;  // code units of the text
    qsizetype size;   // characters shown
    bool escaped;
};

Shown shown_at(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        const bool unseen = is_unseen(QChar::surrogateToUcs4(c, text[i + 1]));
        return {2, unseen ? 12 : 2, unseen};  // four UTF-8 bytes
    }
    if (c.isSurrogate()) return {1, 1, false};
    if (!is_unseen(c.unicode())) return {1, 1, false};
    return {1, c.unicode() < 0x80 ? 3 : c.unicode() < 0x800 ? 6 : 9, true};
}

void append_shown(QString& shown, QStringView text, qsizetype i, const Shown& c) {
    if (c.escaped)
        shown += QString::fromLatin1(text.sliced(i, c.units).toUtf8().toPercentEncoding());
    else if (c.units == 2)
        shown += text.sliced(i, 2);
    else
        shown += text[i].isSurrogate() ? QChar(QChar::ReplacementCharacter) : text[i];
}

// The length of the line break at i (CR LF, LF or a lone CR), 0 where there is none.
qsizetype line_break_at(QStringView text, qsizetype i) {
    if (text[i] == u'\n') return 1;
    if (text[i] != u'\r') return 0;
    return i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
}

// The beginning of a text as a message shows it, at most `most` characters, with every
// character that is not seen escaped; line breaks kept, up to most_line_breaks of them,
// where keep_line_breaks (else escaped too). Ends with "…" when that is not all. The walk
// stops at the bound, so its cost is the bound's, not the text's.
QString shown_beginning(QStringView text, qsizetype most, bool keep_line_breaks, int most_line_breaks,
                        qsizetype* end = nullptr) {
    QString shown;
    shown.reserve(std::min(text.size(), most) + 1);
    int breaks = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (const qsizetype line = keep_line_breaks ? line_break_at(text, i) : 0; line > 0) {
            if (++breaks > most_line_breaks || shown.size() + line > most) break;
            shown += text.sliced(i, line);
            i += line;
            continue;
        }
        const Shown c = shown_at(text, i);
        if (shown.size() + c.size > most) break;
        append_shown(shown, text, i, c);
        i += c.units;
    }
    if (end) *end = i;
    if (i < text.size()) shown += kEllipsis;
    return shown;
}

} // namespace

// Escapes count as the characters they are shown as: a value of unseen characters is as
// bounded in its box and its log line as one of letters.
QString value_in_message(const QString& text) {
    return shown_beginning(text, kMostQuotedCharacters, true, kMostQuotedLineBreaks);
}

QString address_in_message(const QString& address) {
    return shown_beginning(address, kMostQuotedCharacters, false, 0);
}

QString address_as_read(const QString& address) {
    return shown_beginning(address, std::numeric_limits<qsizetype>::max(), false, 0);
}

QString path_in_message(const QString& path) {
    qsizetype end = 0;
    const QString whole = shown_beginning(path, kMostQuotedCharacters, false, 0, &end);
    if (end == path.size()) return whole;
    // A third for the beginning, where the folder lies; the rest for the end, which names
    // the file. Each part ends or begins at a separator where one falls within it.
    constexpr qsizetype kHead = kMostQuotedCharacters / 3;
    constexpr qsizetype kTail = kMostQuotedCharacters - kHead - 1;
    const QStringView p(path);
    qsizetype head = 0;
    shown_beginning(p, kHead, false, 0, &head);
    for (qsizetype i = head; i > 0; --i) {
        if (is_separator(p[i - 1])) {
            head = i;
            break;
        }
    }
    // The end, walked back from the last character while it fits.
    qsizetype from = p.size();
    qsizetype tail_size = 0;
    while (from > head) {
        const qsizetype at = from >= 2 && p[from - 1].isLowSurrogate() && p[from - 2].isHighSurrogate() ? from - 2 : from - 1;
        const qsizetype size = shown_at(p, at).size;
        if (tail_size + size > kTail) break;
        tail_size += size;
        from = at;
    }
    if (from > 0 && from < p.size() && !is_separator(p[from - 1])) {
        for (qsizetype i = from; i + 1 < p.size(); ++i) {
            if (is_separator(p[i])) {
                from = i + 1;
                break;
            }
        }
    }
    return shown_beginning(p.first(head), kHead, false, 0) + kEllipsis +
           shown_beginning(p.sliced(from), kTail, false, 0);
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
