#include "market/news_parse.h"

#include "core/codepage.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

namespace qb {
namespace {

bool all_digits(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// 1..12 for a month number or an English month name (three letters at least), else 0.
int month_of(const QString& t) {
    if (all_digits(t)) {
        const int n = t.toInt();
        return n >= 1 && n <= 12 ? n : 0;
    }
    static const char* const names[] = {"january", "february", "march",     "april",   "may",      "june",
                                        "july",    "august",   "september", "october", "november", "december"};
    const QString l = t.toLower();
    if (l.size() < 3) return 0;
    for (int i = 0; i < 12; ++i)
        if (QString::fromLatin1(names[i]).startsWith(l)) return i + 1;
    return 0;
}

// Whether "a/b/year" reads as a date: day and month in either order, the month as a
// number or a name, the year of two or four digits.
bool is_day_month_year(const QString& a, const QString& b, const QString& year) {
    if (!all_digits(year) || (year.size() != 2 && year.size() != 4)) return false;
    int y = year.toInt();
    if (year.size() == 2) y += y < 30 ? 2000 : 1900;
    auto fits = [y](const QString& day, const QString& month) {
        if (!all_digits(day) || day.size() > 2) return false;
        const int m = month_of(month);
        return m > 0 && QDate(y, m, day.toInt()).isValid();
    };
    return fits(a, b) || fits(b, a);
}

} // namespace

namespace {

// Text written a character at a time, into a buffer of its own or over the text it reads
// (from a given index on): no step below makes a text longer, so room for the input is
// room enough, and what is written never overtakes what is still to be read. A megabyte
// of short pieces costs no call, nor a copy, per piece.
class Writer {
public:
    explicit Writer(qsizetype most) : out_(most, Qt::Uninitialized), at_(out_.data()) {}
    Writer(QString&& text, qsizetype from) : out_(std::move(text)), at_(out_.data() + from), from_(from) {}
    // The text a writer over its own input reads.
    QStringView source() const { return QStringView(out_.constData() + from_, out_.size() - from_); }
    void put(QChar c) { *at_++ = c; }
    void put(QStringView s) { at_ = std::copy(s.begin(), s.end(), at_); }
    QString done() {
        out_.truncate(at_ - out_.constData());
        return std::move(out_);
    }

private:
    QString out_;
    QChar* at_;
    qsizetype from_ = 0;
};

// An element's start and end tags, made once for every item of a feed.
struct Tag {
    explicit Tag(const QString& name) : open(u'<' + name + u'>'), close(QStringLiteral("</") + name + u'>') {}
    QString open, close;
};

QStringView element_text(const Tag& tag, QStringView text, qsizetype start) {
    if (start < 0) start = 0;
    const qsizetype p = text.indexOf(tag.open, start, Qt::CaseInsensitive);
    if (p < 0) return {};
    const qsizetype e = text.indexOf(tag.close, p, Qt::CaseInsensitive);
    if (e <= p) return {};
    const qsizetype from = p + tag.open.size();
    if (e - from <= 0) return {};
    return text.mid(from, e - from);
}

} // namespace

QString xml_find_text_from_tag(const QString& tag, const QString& text, qsizetype start) {
    return element_text(Tag(tag), text, start).toString();
}

namespace {

// Whether text holds pattern (lower-case ASCII) at at, letter case ignored as Qt ignores it:
// the long s and the Kelvin sign fold to 's' and 'k'.
bool starts_with_ci(QStringView text, qsizetype at, std::string_view pattern) {
    if (at < 0 || text.size() - at < qsizetype(pattern.size())) return false;
    for (size_t k = 0; k < pattern.size(); ++k) {
        char16_t c = text[at + qsizetype(k)].unicode();
        if (c >= u'A' && c <= u'Z') c += u'a' - u'A';
        else if (c == 0x017F) c = u's';
        else if (c == 0x212A) c = u'k';
        if (c != char16_t(pattern[k])) return false;
    }
    return true;
}

} // namespace

// One pass that gives what replacing &apos;, &amp;, &quot;, &gt; and &lt; in turn over the
// whole text gives: only an ampersand that &amp; leaves is read again, and only by the
// replacements after it (so "&amp;quot;" is an apostrophe and "&amp;apos;" stays "&apos;").
namespace {

QString replaced_entities(QString&& text) {
    if (!text.contains(u'&')) return std::move(text);
    Writer w(std::move(text), 0);
    const QStringView in = w.source();
    for (qsizetype i = 0; i < in.size();) {
        const QChar c = in[i];
        if (c != u'&') {
            w.put(c);
            ++i;
        } else if (starts_with_ci(in, i, "&apos;")) {
            w.put(u'\'');
            i += 6;
        } else if (starts_with_ci(in, i, "&amp;")) {
            i += 5;
            if (starts_with_ci(in, i, "quot;")) {
                w.put(u'\'');
                i += 5;
            } else if (starts_with_ci(in, i, "gt;")) {
                w.put(u'>');
                i += 3;
            } else if (starts_with_ci(in, i, "lt;")) {
                w.put(u'<');
                i += 3;
            } else {
                w.put(u'&');
            }
        } else if (starts_with_ci(in, i, "&quot;")) {
            w.put(u'\'');
            i += 6;
        } else if (starts_with_ci(in, i, "&gt;")) {
            w.put(u'>');
            i += 4;
        } else if (starts_with_ci(in, i, "&lt;")) {
            w.put(u'<');
            i += 4;
        } else {
            w.put(u'&');
            ++i;
        }
    }
    return w.done();
}

} // namespace

QString replace_news_entities(QStringView text) { return replaced_entities(text.toString()); }

namespace {

// The value of a decimal digit, or with hex also of a-f and A-F; -1 for any other character.
int digit_value(QChar c, bool hex) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (hex && u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (hex && u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

bool is_c1(char16_t c) { return c >= 0x80 && c <= 0x9F; }

// A C1 control character as the Windows code page's character of that byte (itself for
// the five bytes the code page leaves unassigned).
char16_t c1_as_windows(char16_t c) { return decode_cp1252(char(c)).unicode(); }

// Never longer than its reference: "&#65536;", the shortest above the first plane, is
// eight characters.
void put_code_point(Writer& w, char32_t code) {
    if (QChar::requiresSurrogates(code)) {
        w.put(QChar(QChar::highSurrogate(code)));
        w.put(QChar(QChar::lowSurrogate(code)));
    } else {
        w.put(QChar(char16_t(code)));
    }
}

// The character of the numeric reference ("&#146;", "&#x2019;") starting at amp and the
// index just past its ';'; no value when it names no character.
std::optional<std::pair<char32_t, qsizetype>> numeric_reference_at(QStringView text, qsizetype amp) {
    qsizetype p = amp + 2;
    const bool hex = p < text.size() && (text[p] == u'x' || text[p] == u'X');
    if (hex) ++p;
    const qsizetype digits_from = p;
    char32_t code = 0;
    bool too_big = false;
    while (p < text.size() && p - digits_from < 8) {
        const int d = digit_value(text[p], hex);
        if (d < 0) break;
        code = code * (hex ? 16 : 10) + char32_t(d);
        if (code > 0x10FFFF) too_big = true;
        ++p;
    }
    const bool closed = p > digits_from && p < text.size() && text[p] == u';';
    if (!closed || too_big || code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    // Feeds written on Windows give its code page's punctuation by number (&#146;).
    if (code >= 0x80 && code <= 0x9F) code = c1_as_windows(char16_t(code));
    return std::pair{code, p + 1};
}

bool is_ascii_letter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool is_ascii_digit(QChar c) { return c >= u'0' && c <= u'9'; }

// The longest name of HTML's named references is 31 characters.
constexpr qsizetype kLongestName = 32;

// The name of the named reference ("&eacute;") starting at amp, without '&' and ';'; empty
// when none starts there.
QStringView reference_name_at(QStringView text, qsizetype amp) {
    const qsizetype from = amp + 1;
    qsizetype p = from;
    if (p >= text.size() || !is_ascii_letter(text[p])) return {};
    while (p < text.size() && p - from <= kLongestName && (is_ascii_letter(text[p]) || is_ascii_digit(text[p]))) ++p;
    if (p >= text.size() || text[p] != u';' || p - from > kLongestName) return {};
    return text.mid(from, p - from);
}

// The five entities of XML, letter case ignored as replace_news_entities does. In text &quot;
// is shown as an apostrophe; an address keeps its double quote.
std::optional<QChar> xml_entity(QStringView name, bool in_address = false) {
    static const struct {
        const char* name;
        char16_t in_text, in_address;
    } five[] = {{"amp", u'&', u'&'}, {"apos", u'\'', u'\''}, {"quot", u'\'', u'"'}, {"lt", u'<', u'<'}, {"gt", u'>', u'>'}};
    if (name.size() < 2 || name.size() > 4) return std::nullopt;
    for (const auto& e : five)
        if (qsizetype(std::strlen(e.name)) == name.size() && starts_with_ci(name, 0, e.name))
            return QChar(in_address ? e.in_address : e.in_text);
    return std::nullopt;
}

// HTML's named references, letter case counting, as the reader has always decoded them:
// HTML 4's with their own code points, and &percnt;, which Qt's HTML reader also knows.
// The five of XML are read by xml_entity. A name not here stays as written.
struct NamedReference {
    const char* name;
    char16_t code;
};
constexpr NamedReference kNamedReferences[] = {
    {"AElig", 0x00C6}, {"Aacute", 0x00C1}, {"Acirc", 0x00C2}, {"Agrave", 0x00C0}, {"Alpha", 0x0391},
    {"Aring", 0x00C5}, {"Atilde", 0x00C3}, {"Auml", 0x00C4}, {"Beta", 0x0392}, {"Ccedil", 0x00C7}, {"Chi", 0x03A7},
    {"Dagger", 0x2021}, {"Delta", 0x0394}, {"ETH", 0x00D0}, {"Eacute", 0x00C9}, {"Ecirc", 0x00CA},
    {"Egrave", 0x00C8}, {"Epsilon", 0x0395}, {"Eta", 0x0397}, {"Euml", 0x00CB}, {"Gamma", 0x0393},
    {"Iacute", 0x00CD}, {"Icirc", 0x00CE}, {"Igrave", 0x00CC}, {"Iota", 0x0399}, {"Iuml", 0x00CF}, {"Kappa", 0x039A},
    {"Lambda", 0x039B}, {"Mu", 0x039C}, {"Ntilde", 0x00D1}, {"Nu", 0x039D}, {"OElig", 0x0152}, {"Oacute", 0x00D3},
    {"Ocirc", 0x00D4}, {"Ograve", 0x00D2}, {"Omega", 0x03A9}, {"Omicron", 0x039F}, {"Oslash", 0x00D8},
    {"Otilde", 0x00D5}, {"Ouml", 0x00D6}, {"Phi", 0x03A6}, {"Pi", 0x03A0}, {"Prime", 0x2033}, {"Psi", 0x03A8},
    {"Rho", 0x03A1}, {"Scaron", 0x0160}, {"Sigma", 0x03A3}, {"THORN", 0x00DE}, {"Tau", 0x03A4}, {"Theta", 0x0398},
    {"Uacute", 0x00DA}, {"Ucirc", 0x00DB}, {"Ugrave", 0x00D9}, {"Upsilon", 0x03A5}, {"Uuml", 0x00DC}, {"Xi", 0x039E},
    {"Yacute", 0x00DD}, {"Yuml", 0x0178}, {"Zeta", 0x0396}, {"aacute", 0x00E1}, {"acirc", 0x00E2}, {"acute", 0x00B4},
    {"aelig", 0x00E6}, {"agrave", 0x00E0}, {"alefsym", 0x2135}, {"alpha", 0x03B1}, {"and", 0x2227}, {"ang", 0x2220},
    {"aring", 0x00E5}, {"asymp", 0x2248}, {"atilde", 0x00E3}, {"auml", 0x00E4}, {"bdquo", 0x201E}, {"beta", 0x03B2},
    {"brvbar", 0x00A6}, {"bull", 0x2022}, {"cap", 0x2229}, {"ccedil", 0x00E7}, {"cedil", 0x00B8}, {"cent", 0x00A2},
    {"chi", 0x03C7}, {"circ", 0x02C6}, {"clubs", 0x2663}, {"cong", 0x2245}, {"copy", 0x00A9}, {"crarr", 0x21B5},
    {"cup", 0x222A}, {"curren", 0x00A4}, {"dArr", 0x21D3}, {"dagger", 0x2020}, {"darr", 0x2193}, {"deg", 0x00B0},
    {"delta", 0x03B4}, {"diams", 0x2666}, {"divide", 0x00F7}, {"eacute", 0x00E9}, {"ecirc", 0x00EA},
    {"egrave", 0x00E8}, {"empty", 0x2205}, {"emsp", 0x2003}, {"ensp", 0x2002}, {"epsilon", 0x03B5},
    {"equiv", 0x2261}, {"eta", 0x03B7}, {"eth", 0x00F0}, {"euml", 0x00EB}, {"euro", 0x20AC}, {"exist", 0x2203},
    {"fnof", 0x0192}, {"forall", 0x2200}, {"frac12", 0x00BD}, {"frac14", 0x00BC}, {"frac34", 0x00BE},
    {"frasl", 0x2044}, {"gamma", 0x03B3}, {"ge", 0x2265}, {"hArr", 0x21D4}, {"harr", 0x2194}, {"hearts", 0x2665},
    {"hellip", 0x2026}, {"iacute", 0x00ED}, {"icirc", 0x00EE}, {"iexcl", 0x00A1}, {"igrave", 0x00EC},
    {"image", 0x2111}, {"infin", 0x221E}, {"int", 0x222B}, {"iota", 0x03B9}, {"iquest", 0x00BF}, {"isin", 0x2208},
    {"iuml", 0x00EF}, {"kappa", 0x03BA}, {"lArr", 0x21D0}, {"lambda", 0x03BB}, {"lang", 0x2329}, {"laquo", 0x00AB},
    {"larr", 0x2190}, {"lceil", 0x2308}, {"ldquo", 0x201C}, {"le", 0x2264}, {"lfloor", 0x230A}, {"lowast", 0x2217},
    {"loz", 0x25CA}, {"lrm", 0x200E}, {"lsaquo", 0x2039}, {"lsquo", 0x2018}, {"macr", 0x00AF}, {"mdash", 0x2014},
    {"micro", 0x00B5}, {"middot", 0x00B7}, {"minus", 0x2212}, {"mu", 0x03BC}, {"nabla", 0x2207}, {"nbsp", 0x00A0},
    {"ndash", 0x2013}, {"ne", 0x2260}, {"ni", 0x220B}, {"not", 0x00AC}, {"notin", 0x2209}, {"nsub", 0x2284},
    {"ntilde", 0x00F1}, {"nu", 0x03BD}, {"oacute", 0x00F3}, {"ocirc", 0x00F4}, {"oelig", 0x0153}, {"ograve", 0x00F2},
    {"oline", 0x203E}, {"omega", 0x03C9}, {"omicron", 0x03BF}, {"oplus", 0x2295}, {"or", 0x2228}, {"ordf", 0x00AA},
    {"ordm", 0x00BA}, {"oslash", 0x00F8}, {"otilde", 0x00F5}, {"otimes", 0x2297}, {"ouml", 0x00F6}, {"para", 0x00B6},
    {"part", 0x2202}, {"percnt", 0x0025}, {"permil", 0x2030}, {"perp", 0x22A5}, {"phi", 0x03C6}, {"pi", 0x03C0},
    {"piv", 0x03D6}, {"plusmn", 0x00B1}, {"pound", 0x00A3}, {"prime", 0x2032}, {"prod", 0x220F}, {"prop", 0x221D},
    {"psi", 0x03C8}, {"rArr", 0x21D2}, {"radic", 0x221A}, {"rang", 0x232A}, {"raquo", 0x00BB}, {"rarr", 0x2192},
    {"rceil", 0x2309}, {"rdquo", 0x201D}, {"real", 0x211C}, {"reg", 0x00AE}, {"rfloor", 0x230B}, {"rho", 0x03C1},
    {"rlm", 0x200F}, {"rsaquo", 0x203A}, {"rsquo", 0x2019}, {"sbquo", 0x201A}, {"scaron", 0x0161}, {"sdot", 0x22C5},
    {"sect", 0x00A7}, {"shy", 0x00AD}, {"sigma", 0x03C3}, {"sigmaf", 0x03C2}, {"sim", 0x223C}, {"spades", 0x2660},
    {"sub", 0x2282}, {"sube", 0x2286}, {"sum", 0x2211}, {"sup", 0x2283}, {"sup1", 0x00B9}, {"sup2", 0x00B2},
    {"sup3", 0x00B3}, {"supe", 0x2287}, {"szlig", 0x00DF}, {"tau", 0x03C4}, {"there4", 0x2234}, {"theta", 0x03B8},
    {"thetasym", 0x03D1}, {"thinsp", 0x2009}, {"thorn", 0x00FE}, {"tilde", 0x02DC}, {"times", 0x00D7},
    {"trade", 0x2122}, {"uArr", 0x21D1}, {"uacute", 0x00FA}, {"uarr", 0x2191}, {"ucirc", 0x00FB}, {"ugrave", 0x00F9},
    {"uml", 0x00A8}, {"upsih", 0x03D2}, {"upsilon", 0x03C5}, {"uuml", 0x00FC}, {"weierp", 0x2118}, {"xi", 0x03BE},
    {"yacute", 0x00FD}, {"yen", 0x00A5}, {"yuml", 0x00FF}, {"zeta", 0x03B6}, {"zwj", 0x200D}, {"zwnj", 0x200C},
};
constexpr qsizetype kLongestKnownName = 8;  // "thetasym"

// A name of eight letters and digits at most as one number, a byte a character.
constexpr quint64 name_key(std::string_view name) {
    quint64 key = 0;
    for (char c : name) key = key << 8 | quint8(c);
    return key;
}

std::optional<QChar> named_reference(QStringView name) {
    struct Entry {
        quint64 key;
        char16_t code;
    };
    static const auto table = [] {
        std::array<Entry, std::size(kNamedReferences)> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = {name_key(kNamedReferences[i].name), kNamedReferences[i].code};
        std::sort(t.begin(), t.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
        return t;
    }();
    if (name.size() > kLongestKnownName) return std::nullopt;
    quint64 key = 0;
    for (QChar c : name) key = key << 8 | quint8(c.unicode());  // letters and digits only
    const auto it = std::lower_bound(table.begin(), table.end(), key, [](const Entry& e, quint64 k) { return e.key < k; });
    if (it == table.end() || it->key != key) return std::nullopt;
    return QChar(it->code);
}

enum class Names {
    All,         // the five of XML and HTML's
    AfterTable,  // HTML's only: replace_news_entities has read the five
    Address,     // all, in an address
};

// Every character reference of text as its characters, once, onto out: the five of XML,
// HTML's named ones (&eacute;, &nbsp;, &rsquo;), numeric ones ("&#8217;", "&#x2019;"). A
// reference that names no character stays as written; what one gives is never read again.
void put_decoded(Writer& w, QStringView text, Names names) {
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c != u'&') {
            w.put(c);
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'#') {
            if (const auto ref = numeric_reference_at(text, i)) {
                put_code_point(w, ref->first);
                i = ref->second;
            } else {
                w.put(text.mid(i, 2));
                i += 2;
            }
            continue;
        }
        const QStringView name = reference_name_at(text, i);
        if (!name.isEmpty()) {
            const std::optional<QChar> five = xml_entity(name, names == Names::Address);
            const std::optional<QChar> named = five ? (names == Names::AfterTable ? std::nullopt : five) : named_reference(name);
            if (named) {
                w.put(*named);
                i += name.size() + 2;
                continue;
            }
        }
        w.put(u'&');
        ++i;
    }
}

// The text from index from on decoded in place.
QString decode_references(QString&& text, Names names, qsizetype from = 0) {
    if (!QStringView(text).sliced(from).contains(u'&')) return std::move(text);
    Writer w(std::move(text), from);
    put_decoded(w, w.source(), names);
    return w.done();
}

// C1 control characters (U+0080 to U+009F) as the Windows code page's characters of those
// bytes, as &#146; is read: feeds carry them where Windows text was taken for Latin-1.
QString c1_as_windows(QString&& text, qsizetype from = 0) {
    const auto c1 = [](QChar c) { return is_c1(c.unicode()); };
    if (std::none_of(text.cbegin() + from, text.cend(), c1)) return std::move(text);
    for (auto c = text.begin() + from; c != text.end(); ++c)
        if (c1(*c)) *c = QChar(c1_as_windows(c->unicode()));
    return std::move(text);
}

// QString::simplified() of the text from index from on, in place.
QString simplified(QString&& text, qsizetype from) {
    Writer w(std::move(text), from);
    const QStringView in = w.source();
    bool blank = false, words = false;
    for (const QChar c : in) {
        if (c.isSpace()) {
            blank = words;
            continue;
        }
        if (blank) w.put(u' ');
        blank = false;
        words = true;
        w.put(c);
    }
    return w.done();
}

// Calls piece(text, section) for the text of an element and of its <![CDATA[ ... ]]>
// sections, in order; a section cut off runs to the end of the element.
template <typename Piece>
void for_each_piece(QStringView text, Piece&& piece) {
    static constexpr QStringView open = u"<![CDATA[";
    static constexpr QStringView close = u"]]>";
    qsizetype i = 0;
    for (qsizetype at = text.indexOf(open); at >= 0; at = text.indexOf(open, i)) {
        piece(text.mid(i, at - i), false);
        const qsizetype from = at + open.size();
        const qsizetype end = text.indexOf(close, from);
        piece(text.mid(from, end < 0 ? text.size() - from : end - from), true);
        i = end < 0 ? text.size() : end + close.size();
    }
    piece(text.mid(i), false);
}

QString unwrapped(QStringView text) {
    if (!text.contains(u"<![CDATA[")) return text.toString();
    Writer w(text.size());
    for_each_piece(text, [&w](QStringView piece, bool) { w.put(piece); });
    return w.done();
}

} // namespace

QString unwrap_cdata(const QString& text) {
    if (!text.contains(QStringLiteral("<![CDATA["))) return text;
    return unwrapped(text);
}

namespace {

// Tags inside a line of text; every other tag (a paragraph, a line break, a cell) parts words.
bool is_inline_tag(QStringView name) {
    static const char* const names[] = {"a",    "abbr", "b",      "big",  "cite", "code", "em", "font", "i",
                                        "kbd",  "mark", "q",      "s",    "samp", "small", "span", "strike",
                                        "strong", "sub", "sup",   "tt",   "u",    "var"};
    if (name.isEmpty() || name.size() > 6) return false;
    for (const char* n : names)
        if (qsizetype(std::strlen(n)) == name.size() && starts_with_ci(name, 0, n)) return true;
    return false;
}

// Whether the '<' at lt opens markup. A declaration or instruction needs a name (or a
// comment's dashes, a section's bracket) after its "<!" or "<?"; without one, as in "<!'",
// a reader shows the signs as they stand.
bool starts_tag(QStringView text, qsizetype lt) {
    const QChar c = lt + 1 < text.size() ? text[lt + 1] : QChar();
    if (c.isLetter() || c == u'/') return true;
    if (c != u'!' && c != u'?') return false;
    const QStringView after = text.mid(lt + 2);
    if (!after.isEmpty() && after.front().isLetter()) return true;
    return c == u'!' && (after.startsWith(u"--") || after.startsWith(u'['));
}

// The words of markup: tags and comments removed (a tag that parts words leaves a blank),
// references not yet decoded.
QString without_tags(QString&& text, qsizetype from) {
    Writer w(std::move(text), from);
    const QStringView html = w.source();
    qsizetype i = 0;
    while (i < html.size()) {
        if (html[i] != u'<' || i + 1 >= html.size()) {
            w.put(html[i++]);
            continue;
        }
        const qsizetype lt = i;
        if (!starts_tag(html, lt)) {
            w.put(u'<');
            i = lt + 1;
            continue;
        }
        qsizetype end;
        if (html.mid(lt, 4) == u"<!--") {
            end = html.indexOf(u"-->", lt + 4);
            end = end < 0 ? html.size() : end + 3;
        } else {
            end = html.indexOf(u'>', lt + 1);
            end = end < 0 ? html.size() : end + 1;
        }
        qsizetype name_from = lt + 1;
        if (name_from < html.size() && html[name_from] == u'/') ++name_from;
        qsizetype name_to = name_from;
        while (name_to < end && html[name_to].isLetterOrNumber()) ++name_to;
        if (!is_inline_tag(html.mid(name_from, name_to - name_from))) w.put(u' ');
        i = end;
    }
    return w.done();
}

// Markup from index from on as the words it shows, in place: a description may be
// megabytes, and the feed is still held beside it.
QString markup_as_text(QString&& text, qsizetype from = 0) {
    if (QStringView(text).sliced(from).contains(u'<')) text = without_tags(std::move(text), from);
    text = c1_as_windows(decode_references(std::move(text), Names::All, from), from);
    return simplified(std::move(text), from);
}

QString copied(QStringView element) {
    return element.contains(u"<![CDATA[") ? unwrapped(element) : element.toString();
}

QString title_text(QStringView element) {
    return c1_as_windows(decode_references(replaced_entities(copied(element)), Names::AfterTable));
}

// A description's markup: the text of its sections as written; the rest as written when
// it holds tags, else with its references decoded once. After before, when given.
QString markup_of(QStringView element, std::initializer_list<QStringView> before = {}) {
    // Tags written as tags: the text around them is markup already.
    bool tags = false;
    for_each_piece(element, [&tags](QStringView piece, bool section) {
        if (tags || section) return;
        for (qsizetype lt = piece.indexOf(u'<'); lt >= 0 && lt + 1 < piece.size(); lt = piece.indexOf(u'<', lt + 1))
            if (starts_tag(piece, lt)) {
                tags = true;
                return;
            }
    });
    qsizetype size = element.size();
    for (QStringView b : before) size += b.size();
    Writer w(size);
    for (QStringView b : before) w.put(b);
    for_each_piece(element, [&](QStringView piece, bool section) {
        if (section || tags)
            w.put(piece);
        else
            put_decoded(w, piece, Names::All);
    });
    return w.done();
}

QString address_text(QStringView element) { return decode_references(copied(element), Names::Address).trimmed(); }

} // namespace

QString html_to_text(const QString& html) { return markup_as_text(QString(html)); }

QString news_text(const QString& element_text) { return title_text(element_text); }

QString description_markup(const QString& element_text) { return markup_of(element_text); }

QString news_description(const QString& element_text) { return markup_as_text(markup_of(element_text)); }

QString news_link(const QString& element_text) { return address_text(element_text); }

namespace {

// The date as the reader shows it: into reordered when it reads as one, else the text
// itself, blanks trimmed. Only the first four words count: a long text is not split whole.
QStringView date_shown(QStringView pubDate, QString& reordered) {
    QStringView parts[4];
    int found = 0;
    for (qsizetype i = 0, from = 0; i <= pubDate.size() && found < 4; ++i) {
        if (i < pubDate.size() && pubDate[i] != u' ' && pubDate[i] != u',') continue;
        if (i > from) parts[found++] = pubDate.mid(from, i - from);
        from = i + 1;
    }
    if (found == 4 && is_day_month_year(parts[1].toString(), parts[2].toString(), parts[3].toString())) {
        reordered = parts[0].toString() + QStringLiteral(", ") + parts[2].toString() + u' ' + parts[1].toString() +
                    QStringLiteral(", ") + parts[3].toString();
        return reordered;
    }
    qsizetype b = 0, e = pubDate.size();
    while (b < e && pubDate[b] == u' ') ++b;
    while (e > b && pubDate[e - 1] == u' ') --e;
    return pubDate.mid(b, e - b);
}

} // namespace

QString news_date_text(const QString& pubDate) {
    QString reordered;
    const QStringView shown = date_shown(pubDate, reordered);
    return shown.data() == pubDate.data() && shown.size() == pubDate.size() ? pubDate : shown.toString();
}

void clear_old_news(NewsParseState& state) {
    NewsRecord& r = state.news_record;
    r.symbol.clear();
    r.text1.clear();
    r.text2.clear();
    r.text3.clear();
    for (NewsItem& item : r.items) item = NewsItem();
    r.item_count = 0;
    state.item_write_index = 0;
}

void add_space_for_one_item(NewsParseState& state) {
    // An item without a title gives its slot to the next one.
    if (!state.news_record.items[size_t(state.item_write_index)].title.isEmpty() &&
        state.item_write_index < kNewsSlots - 1)
        ++state.item_write_index;
}

namespace {

struct ItemTags {
    Tag title{QStringLiteral("title")}, description{QStringLiteral("description")}, link{QStringLiteral("link")},
        pubDate{QStringLiteral("pubDate")};
};

const ItemTags& item_tags() {
    static const ItemTags tags;
    return tags;
}

void read_item(NewsParseState& state, QStringView item_text) {
    add_space_for_one_item(state);
    NewsItem& item = state.news_record.items[size_t(state.item_write_index)];
    item = NewsItem();  // the texts of an untitled item before it go first
    const ItemTags& tags = item_tags();
    item.title = title_text(element_text(tags.title, item_text, 0));
    item.link = address_text(element_text(tags.link, item_text, 0));
    item.pubDate = element_text(tags.pubDate, item_text, 0).toString();
    // Feeds put markup in descriptions, often escaped; the reader shows the words, after
    // the date.
    QString reordered;
    const QStringView date = date_shown(item.pubDate, reordered);
    item.description =
        markup_as_text(markup_of(element_text(tags.description, item_text, 0), {u"(", date, u") "}), date.size() + 3);
}

} // namespace

bool parse_one_item(NewsParseState& state, const QString& item_text) {
    read_item(state, item_text);
    return true;
}

namespace {

bool is_blank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Where the first item at or after start opens, "<item>" or "<item" with attributes
// ("<items>" is another element), and where its content begins; -1 when none.
qsizetype find_item_open(const QString& feed, qsizetype start, qsizetype& content_from) {
    static const QString open = QStringLiteral("<item");
    for (qsizetype p = feed.indexOf(open, start, Qt::CaseInsensitive); p >= 0;
         p = feed.indexOf(open, p + 1, Qt::CaseInsensitive)) {
        const qsizetype after = p + open.size();
        if (after >= feed.size()) return -1;
        if (feed[after] == u'>') {
            content_from = after + 1;
            return p;
        }
        if (!is_blank(feed[after])) continue;
        const qsizetype gt = feed.indexOf(u'>', after);
        if (gt < 0) return -1;
        content_from = gt + 1;
        return p;
    }
    return -1;
}

} // namespace

bool parse_news(NewsParseState& state, const QString& feed_text, const QString& symbol) {
    clear_old_news(state);
    NewsRecord& r = state.news_record;
    r.symbol = trim_blanks(symbol);
    const QString item_close = QStringLiteral("</item>");
    bool stored = false;
    qsizetype start = 0;
    while (start < feed_text.size()) {
        // A full table keeps the first items; the rest of the feed is not read.
        const NewsItem& last = r.items[kNewsSlots - 1];
        if (state.item_write_index == kNewsSlots - 1 && !last.title.isEmpty()) break;
        qsizetype content_from = 0;
        const qsizetype p = find_item_open(feed_text, start, content_from);
        if (p < 0) break;
        const qsizetype e = feed_text.indexOf(item_close, content_from, Qt::CaseInsensitive);
        read_item(state, e < 0 ? QStringView() : QStringView(feed_text).mid(content_from, e - content_from));
        if (r.item_count < kNewsSlots) ++r.item_count;
        stored = true;
        // An item that is never closed ends the feed (the reply was cut): no later item
        // can be closed either, and searching on for each would take time by the square.
        if (e < 0) break;
        start = e + item_close.size();
    }
    return stored;
}

} // namespace qb
