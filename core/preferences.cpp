#include "core/core.h"
#include "core/codepage.h"
#include "core/file_io.h"
#include "core/pref_tags.h"
#include "core/text_colors.h"
#include "core/text_helpers.h"

#include "core/save_file.h"

namespace qb {
namespace {

struct DefaultLink {
    const char* caption;
    const char* link;
    const char* desc;
};

// Links 1 to 5 carry no scheme, as the older files stored them.
const DefaultLink kDefaultLinks[15] = {
    {"Company SEC Filings", "www.sec.gov/edgar/searchedgar/companysearch.html",
     "Companies file reports with the SEC after every quarter (Called a 10-Q), and at the end of the year (a 10-K). "
     "Note, you must search on the Company NAME not the stock symbol."},
    {"Stock Screener", "finance.yahoo.com/screener",
     "Screening tools are strictly numerical based.  These tools can be used to give you some ideas, but never buy "
     "just based on the output."},
    {"Yahoo Research", "finance.yahoo.com",
     "Yahoo is a great source for quotes, news, and analyst ratings for your stocks."},
    {"Fidelity Investments", "www.fidelity.com",
     "A respected on-line brokerage. You can make stock trades using their services."},
    {"Quorbelix", "www.quorbelix.com", "Check for new checklists, upgrades, and more!"},
    {"Microsoft MSN Money", "http://www.msn.com/en-us/money/markets",
     "Good site for news and research. Check out the Stock Scouter rating for your stocks."},
    {"Zacks Research", "http://www.zacks.com",
     "Finacial news and research site. Contains a list of #1 rated stocks (buy), and #5 rated stocks (sell)."},
    {"Smart Money", "http://www.smartmoney.com",
     "Companion site to the magazine. Some info is free, but they also charge extra for premium content."},
    {"NASDAQ", "http://www.nasdaq.com",
     "Get quotes and news. Contains Investor tools such as a stock screener and live quotes."},
    {"Bloomberg", "http://www.bloomberg.com", "News and quotes. Many profesional traders use Bloomberg software."},
    {"Motley Fool", "http://www.fool.com",
     "Focus on individual investors. Some content free, but alot you must subscribe to."},
    {"CBS Market Watch", "http://www.marketwatch.com",
     "Contains lots of news, quotes, and personal finance information."},
    {"Mornignstar", "http://www.morningstar.com", "News, quotes, and investor tools."},
    {"Clear Station", "http://www.clearstation.com", "News, quotes, and charts."},
    {"Stock Garden", "http://www.stockgarden.com", "Stock Garden provides various stock screens."},
};

QString link_items(int i, const QString& caption, const QString& link, const QString& desc) {
    const QString n = QString::number(i);
    return make_tag("button" + n, caption) + make_tag("link" + n, link) + make_tag("desc" + n, desc);
}

QString yes_no(const QString& stored) { return stored.toLower() == u"n" ? QStringLiteral("n") : QStringLiteral("y"); }

// The most a start reads and a save writes. A preferences file is a few kilobytes; a huge
// one would stall the start for nothing. Lists of 1 MiB are read, and a save of them adds
// the keys' tags and the default links, for which there is room above: what a start read
// comes back from its save readable. A save that would write more is refused.
constexpr qint64 kMaxPreferencesBytes = (qint64(1) << 20) + (qint64(64) << 10);

QString size_and_limit(qint64 size) {
    return QStringLiteral(" (") + QString::number(size) + QStringLiteral(" bytes, at most ") +
           QString::number(kMaxPreferencesBytes) + u')';
}

} // namespace

void Core::append_default_custom_links() {
    for (int i = 6; i <= 15; ++i) {
        const DefaultLink& d = kDefaultLinks[i - 1];
        custom_links += link_items(i, d.caption, d.link, d.desc);
    }
}

void Core::set_default_custom_links() {
    custom_links = make_tag("numlinks", "15");
    for (int i = 1; i <= 5; ++i) {
        const DefaultLink& d = kDefaultLinks[i - 1];
        custom_links += link_items(i, d.caption, d.link, d.desc);
    }
    append_default_custom_links();
}

void Core::load_preferences() {
    QFile f(data_path(pref_filename));
    // What is no regular file (a FIFO, a device) is not read at all.
    QString refused;
    if (open_file(f, QIODevice::ReadOnly)) {
        if (f.size() > kMaxPreferencesBytes)
            refused = QStringLiteral("the file is too large") + size_and_limit(f.size());
    } else if (!not_regular_at(f.fileName()).isEmpty()) {
        refused = last_file_error();
    }
    if (!f.isOpen() || !refused.isEmpty()) {
        if (!refused.isEmpty()) {
            preferences_refused = true;
            show_message(msg_error, QStringLiteral("Failure to read Preferences (Pref.dat file). Error: ") + refused +
                                        QStringLiteral(". The default preferences are used. The file is left as it "
                                                       "is, and preferences cannot be saved until it is moved away "
                                                       "or restored from a backup."));
        }
        chartperiod = "1 Year";
        charttrans1 = "Buy";
        charttrans2 = "Sell";
        charttrans3 = "Call Notes";
        return;
    }
    preferences_refused = false;
    const QString text = decode_cp1252(f.readAll());
    f.close();
    // Each value is kept as the program uses it, so that a save writes back only that. A
    // value holding a key's tag is what damage left (a tag opened and never closed, read
    // as part of another value): it counts as missing, or the next save would spread it.
    auto tag = [&](const char* key) {
        const QString v = get_tag(QString::fromLatin1(key), text);
        return pref_key_tag_in(v).isEmpty() ? v : QString();
    };
    auto tagged_text = [&](const char* key) { return clean_pref_tagged_text(get_tag(QString::fromLatin1(key), text)); };

    tiponstartup = yes_no(tag("tiponstartup"));
    const QString tip = trim_blanks(get_tag(QStringLiteral("nexttipindex"), text));
    const double tipv = numeric_value(tip);
    if (tipv < 0 || tipv > kMaxTipIndex)
        nexttipindex = QStringLiteral("0");
    else
        nexttipindex = tip.isEmpty() ? tip : QString::number(int(tipv));
    touronstartup = yes_no(tag("touronstartup"));

    textcolor = "Blue";
    textcolor_value = kColorBlue;
    const QString color = trim_blanks(tag("textcolor"));
    if (!color.isEmpty()) {
        textcolor = color;
        if (auto v = text_color_value(color)) textcolor_value = *v;
    }

    const QString websec = tag("websec");
    if (!websec.isEmpty()) {
        custom_links = make_tag("numlinks", "15") +
                       link_items(1, "Company SEC Filings", websec, tag("websec_desc")) +
                       link_items(2, "Stock Screener", tag("webscreen"), tag("webscreen_desc")) +
                       link_items(3, "Yahoo Research", tag("webcompany"), tag("webcompany_desc")) +
                       link_items(4, "Quicken Research", tag("websnapshot"), tag("websnapshot_desc")) +
                       link_items(5, "My Favorite", tag("webfav"), tag("webfav_desc"));
        append_default_custom_links();
    }
    const QString links = trim_blanks(tagged_text("custom_links"));
    if (!links.isEmpty()) custom_links = links;

    trans_type.clear();
    const QString types = get_tag(QStringLiteral("trans_type"), text);
    if (!types.isEmpty()) string_to_collection(types, trans_type);
    trans_type.removeIf([](const QString& t) { return !pref_key_tag_in(t).isEmpty(); });

    quotes = tagged_text("quotes");
    chartperiod = tag("chartperiod");
    if (chartperiod.isEmpty()) chartperiod = "1 Year";
    charttrans1 = tag("charttrans1");
    if (charttrans1.isEmpty()) charttrans1 = "Buy";
    charttrans2 = tag("charttrans2");
    if (charttrans2.isEmpty()) charttrans2 = "Sell";
    charttrans3 = tag("charttrans3");
    if (charttrans3.isEmpty()) charttrans3 = "Call Notes";
}

bool Core::save_preferences(bool chosen_by_user) {
    // A refused file holds the user's preferences as far as anyone knows: the defaults in
    // use are never written over it. A save the program makes by itself says nothing.
    if (preferences_refused) {
        if (!chosen_by_user) return true;
        show_message(msg_error, QStringLiteral("Failure to save Preferences (Pref.dat file). Error: the file was "
                                               "refused when it was read and is left as it is."));
        return false;
    }
    if (restore_left_unfinished()) return false;
    QString text = make_tag("tiponstartup", trim_blanks(tiponstartup)) +
                   make_tag("nexttipindex", trim_blanks(nexttipindex)) +
                   make_tag("touronstartup", trim_blanks(touronstartup)) + make_tag("textcolor", trim_blanks(textcolor)) +
                   make_tag("custom_links", trim_blanks(custom_links));
    if (!trans_type.isEmpty()) text += make_tag("trans_type", trim_blanks(trans_type.join(u',')));
    text += make_tag("quotes", quotes) + make_tag("chartperiod", chartperiod) + make_tag("charttrans1", charttrans1) +
            make_tag("charttrans2", charttrans2) + make_tag("charttrans3", charttrans3) + QStringLiteral("\r\n");

    // Written whole through a temporary file, so a failed write leaves the old one. What the
    // next start would refuse is not written at all.
    const QByteArray bytes = encode_cp1252(text);
    QString why;
    if (bytes.size() > kMaxPreferencesBytes)
        why = QStringLiteral("the file would be too large") + size_and_limit(bytes.size());
    if (!why.isEmpty() || !save_whole_file(data_path(pref_filename), bytes, &why)) {
        show_message(msg_error, QStringLiteral("Failure to save Preferences (Pref.dat file). Error: ") + why);
        return false;
    }
    preferences_refused = false;
    return true;
}

} // namespace qb
