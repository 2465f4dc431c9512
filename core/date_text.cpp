#include "core/date_text.h"

#include "core/ole_date.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <array>
#include <climits>
#include <memory>
#include <vector>

namespace qb {
namespace {

// Locale formats may carry no-break spaces; the texts we write and read use plain blanks.
QString plain_blanks(QString s) {
    s.replace(QChar(0x202F), u' ');
    s.replace(QChar(0x00A0), u' ');
    return s;
}

bool is_ascii_digit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Whether a character of a format's text or of an AM/PM text is read here: one that is
// the same in every case, so that comparing it as it stands or in any case comes to the
// same, and no digit, which would join a number. ASCII letters only in an AM/PM text, whose
// case does not matter; k and s not, since characters outside ASCII fold to them.
bool caseless(QChar c, bool ascii_letters) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
        if (is_ascii_digit(c)) return false;
        if (!c.isLetter()) return true;
        const char16_t l = u | 0x20;
        return ascii_letters && l != u'k' && l != u's';
    }
    if (c.isDigit() || c.isSurrogate()) return false;
    if (c.category() == QChar::Letter_Other) return true;
    return !c.isLetter() && c.toLower() == c && c.toUpper() == c && c.toCaseFolded() == c;
}

// One date or time format of the locale, read as QLocale::toDate and toTime read it, but
// without building Qt's general reader for every text: a field of a reply or of an import
// takes a fraction of a microsecond, where QLocale takes several. Read here: numbers
// (d M h H m s with one or two digits, dd MM hh HH mm ss yy with two, yyyy with four after
// an optional minus), the locale's AM/PM text in any case (AP A ap a), and text between
// them that is neither digits nor letters with a case. Any other format is left to QLocale.
class FormatReader {
public:
    FormatReader(const QLocale& locale, const QString& format) : locale_(locale), format_(format) {
        native_ = compile();
    }
    QDate date(QStringView text) const {
        if (!native_) return locale_.toDate(text.toString(), format_);
        Values v;
        if (!read(text, v)) return QDate();
        const int year = v[size_t(Field::Year4)] != kAbsent ? v[size_t(Field::Year4)] : 1900 + v[size_t(Field::Year2)];
        return QDate(year, v[size_t(Field::Month)], v[size_t(Field::Day)]);
    }
    QTime time(QStringView text) const {
        if (!native_) return locale_.toTime(text.toString(), format_);
        Values v;
        if (!read(text, v)) return QTime();
        int hour = v[size_t(Field::Hour)];
        if (hour > (twelve_hour_ ? 12 : 23)) return QTime();
        if (twelve_hour_) hour = hour % 12 + (v[size_t(Field::AmPm)] == 1 ? 12 : 0);
        const int second = v[size_t(Field::Second)] == kAbsent ? 0 : v[size_t(Field::Second)];
        if (v[size_t(Field::Minute)] > 59 || second > 59) return QTime();
        return QTime(hour, v[size_t(Field::Minute)], second);
    }

private:
    enum class Field : unsigned char { Day, Month, Year2, Year4, Hour, Minute, Second, AmPm, Count };
    static constexpr int kAbsent = INT_MIN;
    using Values = std::array<int, size_t(Field::Count)>;
    struct Section {
        Field field;
        bool two_digits;  // exactly two; otherwise one or two
        QString before;   // the text between the previous field and this one
    };

    static bool numeric(Field f) { return f != Field::AmPm; }

    bool compile() {
        if (locale_.zeroDigit() != QStringLiteral("0")) return false;
        unsigned seen = 0;
        QChar hour_letter;
        QString text;
        for (qsizetype i = 0; i < format_.size();) {
            const QChar c = format_[i];
            qsizetype run = 1;
            while (i + run < format_.size() && format_[i + run] == c) ++run;
            if (c == u'\'') return false;
            if (c.unicode() >= 0x80 || !c.isLetter()) {
                if (!caseless(c, false)) return false;
                text += c;
                ++i;
                continue;
            }
            Field field;
            qsizetype used = run;
            switch (c.unicode()) {
            case u'd': field = Field::Day; break;
            case u'M': field = Field::Month; break;
            case u'y':
                if (run != 2 && run != 4) return false;
                field = run == 4 ? Field::Year4 : Field::Year2;
                break;
            case u'h':
            case u'H':
                field = Field::Hour;
                hour_letter = c;
                break;
            case u'm': field = Field::Minute; break;
            case u's': field = Field::Second; break;
            case u'A':
            case u'a': {
                // AP or ap, or the letter alone.
                if (run > 1) return false;
                const QChar next = i + 1 < format_.size() ? format_[i + 1] : QChar();
                if (next == (c == u'A' ? u'P' : u'p')) used = 2;
                else if (next == u'p' || next == u'P') return false;
                field = Field::AmPm;
                break;
            }
            default: return false;
            }
            if (field != Field::AmPm && field != Field::Year4 && field != Field::Year2 && run > 2) return false;
            const unsigned bit = 1u << unsigned(field);
            if (seen & bit) return false;
            seen |= bit;
            // Two numbers side by side could be split in more than one way.
            if (text.isEmpty() && !sections_.empty() && numeric(sections_.back().field) && numeric(field)) return false;
            sections_.push_back({field, run == 2 || field == Field::Year2, text});
            text.clear();
            i += used;
        }
        after_ = text;
        auto has = [&](Field f) { return (seen & (1u << unsigned(f))) != 0; };
        const bool year = has(Field::Year2) != has(Field::Year4);
        const bool date = has(Field::Day) && has(Field::Month) && year;
        const bool time = has(Field::Hour) && has(Field::Minute);
        const unsigned date_fields = 0xFu, time_fields = 0xF0u;
        if (date == time) return false;
        if (date && (seen & time_fields)) return false;
        if (time && (seen & date_fields)) return false;
        twelve_hour_ = has(Field::AmPm);
        if (twelve_hour_) {
            if (hour_letter != u'h') return false;
            am_ = locale_.amText();
            pm_ = locale_.pmText();
            for (const QString* t : {&am_, &pm_}) {
                if (t->isEmpty()) return false;
                for (QChar c : *t)
                    if (!caseless(c, true)) return false;
            }
            // Either text must not begin the other, or the first tried would take its place.
            if (am_.startsWith(pm_, Qt::CaseInsensitive) || pm_.startsWith(am_, Qt::CaseInsensitive)) return false;
        }
        return true;
    }

    static bool text_at(QStringView text, qsizetype at, const QString& expected, Qt::CaseSensitivity cs) {
        return text.size() - at >= expected.size() && text.sliced(at, expected.size()).compare(expected, cs) == 0;
    }

    bool read(QStringView text, Values& v) const {
        v.fill(kAbsent);
        qsizetype pos = 0;
        const qsizetype n = text.size();
        for (const Section& s : sections_) {
            if (!text_at(text, pos, s.before, Qt::CaseSensitive)) return false;
            pos += s.before.size();
            if (s.field == Field::AmPm) {
                if (text_at(text, pos, am_, Qt::CaseInsensitive)) {
                    v[size_t(Field::AmPm)] = 0;
                    pos += am_.size();
                } else if (text_at(text, pos, pm_, Qt::CaseInsensitive)) {
                    v[size_t(Field::AmPm)] = 1;
                    pos += pm_.size();
                } else {
                    return false;
                }
                continue;
            }
            const bool minus = s.field == Field::Year4 && pos < n && text[pos] == u'-';
            if (minus) ++pos;
            const int most = s.field == Field::Year4 ? 4 : 2;
            const int least = s.field == Field::Year4 ? 4 : s.two_digits ? 2 : 1;
            int digits = 0, value = 0;
            while (digits < most && pos < n && is_ascii_digit(text[pos])) {
                value = value * 10 + (text[pos].unicode() - u'0');
                ++digits;
                ++pos;
            }
            if (digits < least) return false;
            v[size_t(s.field)] = minus ? -value : value;
        }
        if (!text_at(text, pos, after_, Qt::CaseSensitive)) return false;
        return pos + after_.size() == n;
    }

    QLocale locale_;
    QString format_;
    bool native_ = false;  // read here; otherwise by QLocale
    bool twelve_hour_ = false;
    std::vector<Section> sections_;
    QString after_;  // the text after the last field
    QString am_, pm_;
};

// The readers of the current locale's forms, made again when the locale changes.
struct LocaleReaders {
    explicit LocaleReaders(const QLocale& l)
        : locale(l), date(l, short_date_format()), two_digit_date(l, two_digit(short_date_format())) {
        const QStringList formats{time_format(), plain_blanks(l.timeFormat(QLocale::ShortFormat)),
                                  QStringLiteral("h:mm:ss AP"), QStringLiteral("h:mm AP"), QStringLiteral("H:mm:ss"),
                                  QStringLiteral("H:mm")};
        for (const QString& f : formats) times.emplace_back(l, f);
    }
    static QString two_digit(QString format) {
        format.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
        return format;
    }
    QLocale locale;
    FormatReader date, two_digit_date;
    std::vector<FormatReader> times;
};

const LocaleReaders& readers() {
    static std::unique_ptr<LocaleReaders> current;
    const QLocale locale;
    if (!current || current->locale != locale) current = std::make_unique<LocaleReaders>(locale);
    return *current;
}

// The date alone: the short form (four- or two-digit year), then ISO 8601.
QDate parse_date_only(const LocaleReaders& r, QStringView text) {
    QDate d = r.date.date(text);
    if (!d.isValid()) {
        d = r.two_digit_date.date(text);
        // A two-digit year means this century's, as users type it now.
        if (d.isValid() && d.year() < 1950) d = d.addYears(100);
    }
    if (!d.isValid()) d = QDate::fromString(text, Qt::ISODate);
    return d;
}

QTime parse_time_only(const LocaleReaders& r, const QString& input) {
    // Measured as it was handed over (no-break spaces trim as blanks do): a long text is
    // refused without a copy or a parse.
    const QStringView given = QStringView(input).trimmed();
    if (given.isEmpty() || given.size() > kMaxDateTimeText) return QTime();
    const QString text = plain_blanks(given.toString()).trimmed();
    if (text.isEmpty() || text.size() > kMaxDateTimeText) return QTime();
    for (const FormatReader& f : r.times) {
        const QTime t = f.time(text);
        if (t.isValid()) return t;
    }
    return QTime::fromString(text, Qt::ISODate);
}

} // namespace

QString short_date_format() {
    // Asked for every date shown: kept until the locale changes.
    static QLocale known = QLocale::c();
    static QString format;
    const QLocale locale;
    if (!format.isEmpty() && locale == known) return format;
    known = locale;
    // Without a locale of its own (the C locale) the journal uses the month/day/year
    // form its files were written with.
    if (locale.language() == QLocale::C) return format = QStringLiteral("M/d/yyyy");
    format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression years(QStringLiteral("y+"));
    format.replace(years, QStringLiteral("yyyy"));
    return format;
}

QString short_date_text(const QDate& d) { return QLocale().toString(d, short_date_format()); }

QString time_format() {
    if (QLocale().language() == QLocale::C) return QStringLiteral("h:mm:ss AP");
    // The long form without its time zone.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    QString f = plain_blanks(QLocale().timeFormat(QLocale::LongFormat));
    f.replace(zone, QStringLiteral(" "));
    return f.trimmed();
}

QString general_date_text(double ole) {
    const QDateTime dt = datetime_from_ole(ole);
    if (!dt.isValid()) return QString();
    QString s = short_date_text(dt.date());
    if (dt.time() != QTime(0, 0)) s += u' ' + plain_blanks(QLocale().toString(dt.time(), time_format()));
    return s;
}

QTime parse_time_text(const QString& input) { return parse_time_only(readers(), input); }

bool parse_date_time_text(const QString& input, QDate& date, QTime& time) {
    const QString text = input.trimmed();
    time = QTime();
    date = QDate();
    // The split below tries each blank: bounded by the length, it stays a few short parses.
    if (text.isEmpty() || text.size() > kMaxDateTimeText) return false;
    // ISO 8601 joins the date and the time with a "T" (the date reader alone would drop the time).
    if (text.contains(u'T')) {
        const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
        if (iso.isValid()) {
            date = iso.date();
            time = iso.time();
            return true;
        }
    }
    const LocaleReaders& r = readers();
    date = parse_date_only(r, text);
    if (date.isValid()) return true;
    // A date, a blank and a time of day; the date or the time may hold blanks themselves.
    for (qsizetype at = text.indexOf(u' '); at > 0; at = text.indexOf(u' ', at + 1)) {
        // Both sides are trimmed, so every blank of a run splits the text the same way:
        // the last one stands for the run.
        if (at + 1 < text.size() && text[at + 1] == u' ') continue;
        const QDate d = parse_date_only(r, QStringView(text).first(at).trimmed());
        if (!d.isValid()) continue;
        const QTime t = parse_time_only(r, text.mid(at + 1));
        if (!t.isValid()) continue;
        date = d;
        time = t;
        return true;
    }
    date = QDate();
    return false;
}

QDate parse_date_text(const QString& text) {
    QDate date;
    QTime time;
    parse_date_time_text(text, date, time);
    return date;
}

} // namespace qb
