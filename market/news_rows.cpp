// The news reader's headline rows: drawing, scrolling, opening an article and handing
// one to a new web page entry.
#include "market/news.h"

#include "core/codepage.h"
#include "core/core.h"
#include "core/text_helpers.h"
#include "market/news_layout.h"
#include "platform/window_helpers.h"
#include "shell/command.h"
#include "shell/user_update.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>

namespace qb {

using namespace news_layout;

namespace {
// Prefix of the warning shown when a headline's link is not an http or https address; the link
// follows it, as address_in_message formats it.
const QString kNotOpened = QStringLiteral("The article's address is not a web address and was not used: ");
}

// ---- the parser, on this window's record ----

QString News::xml_find_text_from_tag(const QString& tag, const QString& text, qsizetype start) const {
    // Each of these members forwards to the free parser functions, working on this window's
    // parse_state.
    return qb::xml_find_text_from_tag(tag, text, start);
}
// The window holds one record; every fetch refills it.
void News::add_news_space() {}
void News::add_space_for_one_item() { qb::add_space_for_one_item(parse_state); }
bool News::parse_one_item(const QString& item_text) { return qb::parse_one_item(parse_state, item_text); }
void News::clear_old_news() { qb::clear_old_news(parse_state); }
// The feed is filed under the symbol as typed in the Symbol box, untrimmed.
bool News::parse_news(const QString& feed_text) { return qb::parse_news(parse_state, feed_text, Symbol->text()); }

// ---- rows ----

void News::paint_save_button(int row, bool saved) {
    // The button's text is also its state: save_button_Click refuses a row whose button already
    // reads "Saved".
    QPushButton* b = save_button[size_t(row)];
    b->setText(saved ? QStringLiteral("Saved") : QStringLiteral("Save"));
    QPalette p = b->palette();
    p.setColor(QPalette::Button, color_from_ole(saved ? kSavedGreen : kSaveGrey));
    b->setPalette(p);
}

// Every row is hidden first, so rows past the last item or past the bottom of the area stay
// hidden.
void News::update_screen() {
    for (int r = 0; r < kRows; ++r) {
        title_box[size_t(r)]->hide();
        desc_textbox[size_t(r)]->hide();
        save_button[size_t(r)]->hide();
    }
    // first_item_shown is kept within 0..34, the slot range.
    first_item_shown = int16_t(std::clamp<int>(first_item_shown, 0, kNewsSlots - 1));
    // Items whose slot the next item took are counted but not shown.
    const int shown = std::min<int>(news_record.item_count, parse_state.filled_slots());
    // filling_ makes VScroll1_Change ignore the change that setMaximum may cause. For example,
    // with item_count 5 and item_write_index 3, four slots are filled, so shown is 4 and the
    // maximum is 3.
    filling_ = true;
    VScroll1->setMaximum(std::max(shown - 1, 0));
    filling_ = false;

    const QFont desc_font = desc_textbox[0]->font();
    const QFontMetrics title_metrics(title_box[0]->font());
    int top = kRowTop;
    for (int r = 0, i = first_item_shown; r < kRows && i < kNewsSlots && i < shown; ++r, ++i) {
        const NewsItem& item = news_record.items[size_t(i)];
        QLabel* title = title_box[size_t(r)];
        QPlainTextEdit* desc = desc_textbox[size_t(r)];
        QPushButton* save = save_button[size_t(r)];
        title->setText(item.title);
        title->setProperty("qb_tag", item.link);
        const QString description = item.description.left(kShownCharacters);
        desc->setPlainText(description);
        // The tag holds the item's slot number, not the row, so a save after scrolling still marks
        // the right item.
        save->setProperty("qb_tag", QString::number(i));
        paint_save_button(r, item.saved != 0);

        // h is the description box height in twips, from its wrapped line count, capped at
        // kMaxDescriptionLines.
        const int lines = std::min(count_text_lines(description, desc_line_width, desc_font.family(), desc_font.bold()),
                                   kMaxDescriptionLines);
        const int h = lines * kLineTwips;
        // A long headline wraps: its box grows by the lines it takes, as the box itself
        // breaks the text, five at most.
        const int one_line_px = title_metrics.height();
        const int text_px = std::min(
            title_metrics.boundingRect(QRect(0, 0, title->width(), 1 << 20), Qt::TextWordWrap, item.title.left(kShownCharacters))
                .height(),
            HeadlineBox::kMaxLines * one_line_px);
        // Only lines past the first add height. For example, with a 16 px line and 48 px of
        // wrapped text, 32 px more, in twips, is added to kTitleHeight.
        const int title_h = kTitleHeight + std::max(0, px_to_twips(text_px - one_line_px));
        // The loop stops at the first row whose extra title lines and description would pass
        // rows_bottom, so rows never overlap the area's bottom.
        if (top + title_h - kTitleHeight + h > rows_bottom) break;
        save->move(save->x(), twips_to_px(top));
        title->setGeometry(title->x(), twips_to_px(top), title->width(), twips_to_px(title_h));
        save->show();
        title->show();
        // The description is placed from the title's actual pixel height, so rounding between
        // twips and pixels cannot leave a gap or an overlap.
        const int desc_top = top + px_to_twips(title->height());
        desc->setGeometry(desc->x(), twips_to_px(desc_top), desc->width(), twips_to_px(h));
        // A row with an empty description shows no box, and the next row starts right under its
        // title; rows are 120 twips apart.
        if (!desc->toPlainText().isEmpty()) {
            desc->show();
            top = desc_top + h + 120;
        } else {
            top = top + px_to_twips(title->height()) + 120;
        }
    }
}

void News::VScroll1_Change() {
    // Changes made while filling, or while the window is hidden, are ignored.
    if (filling_ || !isVisible()) return;
    const int v = VScroll1->value();
    // A value outside 0..item_count-1 resets the view to the top; filling_ stops setValue from
    // calling this method again.
    if (v >= 0 && v <= news_record.item_count - 1) {
        first_item_shown = int16_t(v);
    } else {
        first_item_shown = 0;
        filling_ = true;
        VScroll1->setValue(0);
        filling_ = false;
    }
    update_screen();
    Symbol->setFocus();
}

bool News::is_web_address(const QString& link) const {
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

void News::title_box_Click(int Index) {
    const QString link = trim_blanks(title_box[size_t(Index)]->property("qb_tag").toString());
    if (link.isEmpty()) return;
    // Feeds are written by others: only web addresses go to the desktop.
    if (!is_web_address(link)) {
        core().show_message(msg_warning, kNotOpened + address_in_message(link));
        return;
    }
    QString address = link;
    core().shell_open_url(address);
}

// ---- keeping an article as a web page entry ----

void News::save_button_Click(int Index) {
    // A second click on a saved row, or any click while a handoff is under way, does nothing. So
    // does a click while an open SaveWebPage window refuses a new entry.
    Shell& s = shell();
    QPushButton* button = save_button[size_t(Index)];
    if (button->text() == QStringLiteral("Saved") || handoff_pending) return;
    if (s.is_form_loaded(QStringLiteral("SaveWebPage")))
        if (auto* editor = s.window_as<WebPageEditorScreen>(QStringLiteral("SaveWebPage")); editor && !editor->new_save_allowed())
            return;
    const QString link = trim_blanks(title_box[size_t(Index)]->property("qb_tag").toString());
    // An empty link is still handed over; only a non-empty link that is not a web address is
    // refused.
    if (!link.isEmpty() && !is_web_address(link)) {
        core().show_message(msg_warning, kNotOpened + address_in_message(link));
        return;
    }
    save_row = int16_t(Index);
    const int item = int(numeric_value(trim_blanks(button->property("qb_tag").toString())));
    const bool item_ok = item >= 0 && item < kNewsSlots && item <= news_record.item_count;
    if (item_ok) news_record.items[size_t(item)].saved = kTrue;
    if (UserUpdate* wait = s.user_update()) wait->set_message(QStringLiteral("Please Wait. News Article being Loaded"), 2);
    // The flag is set before the web page command runs, because during that call the editor may
    // call send_data_to_savewebpage, which checks and clears it.
    handoff_pending = true;
    s.command()->Image_action_Click(button_web_page);
    // The editor took the article while it started its new entry; when the switch was
    // refused nothing was handed over, and nothing may stay marked or waiting.
    if (handoff_pending) {
        // The flag still being set means no data was taken: the mark, the button and the wait
        // message are all undone.
        handoff_pending = false;
        if (item_ok) news_record.items[size_t(item)].saved = 0;
        paint_save_button(Index, false);
        if (QWidget* wait = s.loaded_window(QStringLiteral("UserUpdate"))) wait->hide();
    }
}

void News::send_data_to_savewebpage() {
    // It acts only during a handoff started by save_button_Click, for the row stored in save_row.
    if (!handoff_pending) return;
    const int row = save_row;
    paint_save_button(row, true);
    QString name = security_name;
    QString symbol = trim_blanks(Symbol->text());
    QString price = last_price;
    QString address = trim_blanks(title_box[size_t(row)]->property("qb_tag").toString());
    QString title = trim_blanks(title_box[size_t(row)]->text());
    // The flag is cleared before the editor gets the data; save_button_Click reads a cleared flag
    // as a handoff that succeeded.
    handoff_pending = false;
    if (auto* editor = shell().window_as<WebPageEditorScreen>(QStringLiteral("SaveWebPage")))
        editor->got_data_from_news(name, symbol, price, address, title);
}

} // namespace qb
