// The report's text: the filter over the entries table, the header, one block per entry
// and the word wrap of long texts.
#include "reports/report.h"

#include "core/codepage.h"
#include "core/core.h"
#include "core/date_text.h"
#include "core/ole_date.h"
#include "core/text_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace qb {
namespace {

// Every line in the report ends with CR LF, including the header lines, the entry lines and the
// breaks that the wrapping adds.
const QString kCrLf = QStringLiteral("\r\n");

// An answer that matches none of the three cases gives an empty string, so its line reads " MY
// CHECKMARK: " with nothing after it.
QString answer_words(int16_t answer) {
    switch (answer) {
    case answer_yes: return QStringLiteral("Agreed/Completed");
    case answer_no: return QStringLiteral("Not Agreed/Completed");
    case answer_unsure: return QStringLiteral("Unsure if Agreed/Completed");
    default: return QString();
    }
}

} // namespace

// Characters build up into a word until a blank. At the blank, the word goes either onto the
// current line or after a new CR LF, depending on the column. For example, with a width of 10,
// "aaaa bbbb cccc " gives columns 5, then 10, and then "cccc" (10+4>10) starts a new line at
// column 5.
QString Report::wrap_text_at_width(const QString& text) {
    QString out;
    // This reserves room for one two-character break per width of text, plus two more characters.
    out.reserve(text.size() + text.size() / kWrapWidth * 2 + 2);
    QString word;
    int column = 0;
    for (const QChar ch : text) {
        // Only a carriage return resets the column. A line feed after it is treated as an ordinary
        // character of the next word.
        if (ch == u'\r') {
            out += word;
            out += ch;
            column = 0;
            word.clear();
            continue;
        }
        if (ch == u' ') {
            // The test leaves out the word's trailing blank, so a word that ends exactly at the
            // width stays on the current line.
            if (column + word.size() > kWrapWidth) {
                out += kCrLf;
                out += word;
                out += ch;
                column = int(word.size()) + 1;
            } else {
                out += word;
                out += ch;
                column += int(word.size()) + 1;
            }
            word.clear();
        } else {
            word += ch;
        }
        // A run of kWrapWidth characters with no blank is written out and cut off with a line end.
        // No piece of output is longer than the width.
        if (word.size() >= kWrapWidth) {
            out += word;
            out += kCrLf;
            word.clear();
            column = 0;
        }
    }
    // The last word is appended without a width check.
    out += word;
    return out;
}

QString Report::report_header() const {
    Core& c = core();
    // A clock given by the platform takes the place of the system date.
    const QDate today = c.platform().clock ? c.platform().clock->today() : QDate::currentDate();
    QString dates = QStringLiteral("All Dates");
    // The range is shown as it was parsed and formatted again, not as the user typed it.
    if (!all_dates_checkbox->isChecked())
        dates = short_date_text(parse_date_text(trim_blanks(start_textbox->text()))) + QStringLiteral(" to ") +
                short_date_text(parse_date_text(trim_blanks(end_textbox->text())));
    const QString securities =
        all_securities_checkbox->isChecked() ? QStringLiteral("All Securities") : trim_blanks(name_textbox->text());
    const QString transactions =
        all_trans_checkbox->isChecked() ? QStringLiteral("All Transactions") : trim_blanks(trans_combo->currentText());
    const QString data_line = QStringLiteral("DATA FROM: ") + dates + QStringLiteral(" for ") + securities +
                              QStringLiteral(" and ") + transactions;
    // The underline has the same length as the data line.
    return QStringLiteral("REPORT DATE: ") + short_date_text(today) + kCrLf + data_line + kCrLf +
           QString(data_line.size(), u'=') + kCrLf + kCrLf;
}

// The entry is loaded into core's current entry, its block is built from that entry, and then the
// entry that was shown before is put back. match_count numbers the blocks across a single report.
QString Report::format_entry_for_report(int32_t index) {
    Core& c = core();
    // The entry on screen stays as it is, whatever happens here.
    const CurrentEntry saved = c.current_entry;
    const int16_t saved_block = c.Currententry_checklist_index;
    // A failed load still produces a block from whatever current_entry holds. It is only counted
    // as unreadable.
    const bool read = c.load_entry(index);
    const SummaryEntry& e = c.current_entry.entry;
    if (!read || e.other.text_unreadable) ++unreadable_entries_;
    ++match_count;

    QString s;
    auto line = [&s](const QString& text) { s += text + kCrLf; };
    line(QStringLiteral("<<<<< Match #") + QString::number(match_count) + QStringLiteral(" >>>>>"));
    line(QStringLiteral("Date: ") + general_date_text(e.entry_date).trimmed());
    line(QStringLiteral("Security: ") + trim_blanks(e.security));
    line(QStringLiteral("Price: ") + format_price_text(e.price));
    const QString transaction = trim_blanks(e.transaction);
    line(QStringLiteral("Transaction: ") + transaction);
    if (e.web.present == kTrue)
        line((transaction == u"Call Notes" ? QStringLiteral("Conference Call Topic: ") : QStringLiteral("Web Reference: ")) +
             trim_blanks(e.web.reference_name));
    if (e.file.present == kTrue) line(QStringLiteral("File Reference: ") + trim_blanks(e.file.path));
    if (e.other.present == kTrue) {
        line(QString());
        line(QStringLiteral("Additional Details: "));
        line(QStringLiteral("-------------------"));
        line(wrap_text_at_width(e.other.text));
        line(QString());
    }
    // Checklists are listed only for entries that are neither web nor file references. The first
    // pass names every checklist in use, and the second gives the items of completed ones.
    if (e.web.present != kTrue && e.file.present != kTrue) {
        line(QStringLiteral("Available Checklists:"));
        line(QStringLiteral("---------------------"));
        for (const EntryChecklist& b : e.checklist)
            if (b.Inuse) line(trim_blanks(b.name) + (b.completed ? QStringLiteral(" (Completed)") : QString()));
        line(QString());
        for (const EntryChecklist& b : e.checklist) {
            if (!b.Inuse || !b.completed) continue;
            const QString heading = QStringLiteral("Checklist: ") + trim_blanks(b.name);
            line(heading);
            line(QString(heading.size(), u'-'));
            // The clamp keeps at() inside the item array. A negative last_item_index prints no
            // items.
            const int last = std::min<int>(b.last_item_index, kItemsPerChecklist - 1);
            for (int j = 0; j <= last; ++j) {
                const EntryChecklistItem& item = b.Item.at(j);
                line(wrap_text_at_width(QString::number(j + 1) + QStringLiteral(". ") + item.text));
                line(QString());
                line(wrap_text_at_width(QStringLiteral(" MY CHECKMARK: ") + answer_words(item.answer)));
                line(wrap_text_at_width(QStringLiteral(" MY COMMENTS: ") + item.comment));
                line(QString());
            }
        }
    }
    // The saved entry and checklist index are put back after the block is built, so the screen
    // sees its own entry again.
    c.current_entry = saved;
    c.Currententry_checklist_index = saved_block;
    return s;
}

// Each live entry is passed through the three filters, the blocks are joined after a single
// header, and the text is written in one call.
void Report::generate_report(const QString& file_name) {
    Core& c = core();
    const bool all_dates = all_dates_checkbox->isChecked();
    const bool all_securities = all_securities_checkbox->isChecked();
    const bool all_trans = all_trans_checkbox->isChecked();
    // The end date counts as a whole day: entries with a time of day on it are in.
    const double start = ole_from_date(parse_date_text(trim_blanks(start_textbox->text())));
    // For example, an end date of 3 March gives midnight of 4 March. An entry at 3 March 15:00
    // lies below that value and is kept.
    const double end_excl = ole_from_date(parse_date_text(trim_blanks(end_textbox->text())).addDays(1));
    // Security and transaction are compared after blanks are trimmed and the text is lowered, so
    // case never stops a match.
    const QString security = trim_blanks(name_textbox->text()).toLower();
    const QString transaction = trim_blanks(trans_combo->currentText()).toLower();

    unreadable_entries_ = 0;
    QString text;
    // The upper bound is inclusive: maxSummarydata_index is the last index in use.
    for (int32_t i = 0; i <= c.maxSummarydata_index(); ++i) {
        const SummaryEntry& e = c.SummaryData[i];
        if (!e.is_live()) continue;
        if (!all_dates && !(e.entry_date >= start && e.entry_date < end_excl)) continue;
        if (!all_securities && trim_blanks(e.security).toLower() != security) continue;
        if (!all_trans && trim_blanks(e.transaction).toLower() != transaction) continue;
        // Every block after the first was once a write of its own, closed by a line end.
        if (text.isEmpty()) text = report_header();
        else text += QStringLiteral("\r\n");
        text += format_entry_for_report(i);
    }
    // The header is added only with the first match, so empty text means that nothing matched.
    if (text.isEmpty()) {
        c.show_message(msg_warning, QStringLiteral("No matching data found. No report generated."));
        return;
    }
    // One whole-file write: a failure leaves any older report in place, not half a new one.
    if (!c.write_text_file(file_name, text, false)) {
        c.show_message(msg_error, QStringLiteral("Report incomplete: nothing was saved to ") + path_in_message(file_name));
        return;
    }
    // The count is copied before Close_Click, so the warning after it does not depend on the
    // member.
    const int unreadable = unreadable_entries_;
    Close_Click();
    if (unreadable > 0)
        c.show_message(msg_warning, QStringLiteral("Report incomplete: the texts of %1 entries could not be read.")
                                        .arg(unreadable));
    // The report opens in its application only when the user answers Yes.
    if (c.ask_user(kStyleInformation,
                   QStringLiteral("Report Created and Saved to file. Would you like to View this Report?")) == kAnswerYes)
        c.launch_application(file_name);
}

} // namespace qb
