/*
 * Keeps up to ten stock symbols, newest in slot 0, fetches all of them in one request and shows
 * each slot's symbol, price and change in its own row of three read-only boxes. A request runs
 * add_symbol_to_list for a typed symbol, then fetch_quote_csv, then parse_quote_reply through
 * parse_quote_string, then show_rows, then check_newest_symbol_valid, which may drop the symbol
 * just added. Form_Load rebuilds the list from the tagged preference text and fetches at once when
 * it holds a symbol. Form_Unload writes the list back only when quotes_changed was set.
 */
#include "market/quotes.h"

#include "core/codepage.h"
#include "core/core.h"
#include "core/market_fetch.h"
#include "core/text_helpers.h"
#include "platform/window_helpers.h"
#include "shell/mdimain.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace qb {
namespace {

// Shown with the reply text appended whenever a reply cannot be read as quotes.
const QString kFetchFailed = QStringLiteral("Unable to Retreive Quote Data. Please Check Internet Connection.");

// Design geometry in twips.
constexpr int kWidth = 4800;
constexpr int kHeight = 4740;
constexpr int kRowTop = 1500;
// Row i's boxes sit at kRowTop + kRowPitch * i, so row 2 starts at 1500 + 600 = 2100 twips; the
// pitch of 300 over a height of 285 leaves a 15-twip gap between rows.
constexpr int kRowPitch = 300;
constexpr int kRowHeight = 285;
constexpr int kStockLeft = 120, kStockWidth = 1335;
constexpr int kPriceLeft = 1560, kPriceWidth = 1215;
constexpr int kChangeLeft = 2880, kChangeWidth = 1215;

// Each of the four values is converted on its own, so rounding never carries from the position
// into the size.
QRect twips_rect(int left, int top, int width, int height) {
    return QRect(twips_to_px(left), twips_to_px(top), twips_to_px(width), twips_to_px(height));
}

// Text colours a line edit and WindowText colours a label, so the call works for either kind of
// widget.
void set_text_colour(QWidget* w, uint32_t ole) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, color_from_ole(ole));
    p.setColor(QPalette::WindowText, color_from_ole(ole));
    w->setPalette(p);
}

// Base is the line edit's background, used here for the focus highlight.
void set_back_colour(QWidget* w, uint32_t ole) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color_from_ole(ole));
    w->setPalette(p);
}

// Labels all have the row height of 285 twips; only the width changes.
QLabel* make_label(QWidget* parent, const QString& text, int left, int top, int width, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(twips_rect(left, top, width, 285));
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// ClickFocus keeps the rows out of the Tab order, and read-only stops a click from editing a
// quote.
QLineEdit* make_row_box(QWidget* parent, const QString& name, int left, int width, int row) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setReadOnly(true);
    b->setFocusPolicy(Qt::ClickFocus);
    b->setGeometry(twips_rect(left, kRowTop + kRowPitch * row, width, kRowHeight));
    return b;
}

} // namespace

Quotes::Quotes(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Quotes"));
    setWindowTitle(QStringLiteral("Stock Quotes"));
    setFixedSize(twips_to_px(kWidth), twips_to_px(kHeight));
    // The twips layout is drawn for a small sans-serif face.
    QFont face(QStringLiteral("Arial"));
    face.setPixelSize(11);
    setFont(face);

    make_label(this, QStringLiteral("Get Stock Quotes from the Internet"), 120, 120, 4200, true);
    make_label(this, QStringLiteral("Stock Symbol:"), 120, 600, 1215);
    Symbol = new QLineEdit(this);
    Symbol->setObjectName(QStringLiteral("Symbol"));
    Symbol->setGeometry(twips_rect(1320, 570, 1095, 315));
    // The filter colours the box on focus and fetches on Enter.
    Symbol->installEventFilter(this);

    quote = new QPushButton(QStringLiteral("Get Quote"), this);
    quote->setObjectName(QStringLiteral("quote"));
    quote->setToolTip(QStringLiteral("Click to get quotes from the internet."));
    quote->setGeometry(twips_rect(2520, 540, 975, 375));
    // TabFocus means a click does not take the focus from the Symbol box.
    quote->setFocusPolicy(Qt::TabFocus);
    connect(quote, &QPushButton::clicked, this, [this] { quote_Click(); });

    Close = new QPushButton(QStringLiteral("Close"), this);
    Close->setObjectName(QStringLiteral("Close"));
    Close->setToolTip(QStringLiteral("Click to Close Quotes Window."));
    Close->setGeometry(twips_rect(3600, 540, 855, 375));
    Close->setFocusPolicy(Qt::TabFocus);
    connect(Close, &QPushButton::clicked, this, [this] { Close_Click(); });

    make_label(this, QStringLiteral("Previous Stock Quotes:"), 120, 1140, 1935, true);
    make_label(this, QStringLiteral("(Quotes are delayed 20 minutes)"), 2100, 1140, 2640);

    // One row of three boxes per slot; the object names carry the slot index.
    for (int i = 0; i < kSlots; ++i) {
        stock[size_t(i)] = make_row_box(this, QStringLiteral("stock_%1").arg(i), kStockLeft, kStockWidth, i);
        Price[size_t(i)] = make_row_box(this, QStringLiteral("Price_%1").arg(i), kPriceLeft, kPriceWidth, i);
        Change[size_t(i)] = make_row_box(this, QStringLiteral("Change_%1").arg(i), kChangeLeft, kChangeWidth, i);
    }
}

void Quotes::Form_Load() {
    Core& c = core();
    // Every row looks like the first.
    for (auto* column : {&stock, &Price, &Change}) {
        QLineEdit* first = (*column)[0];
        for (QLineEdit* b : *column) {
            b->setFont(first->font());
            b->setPalette(first->palette());
        }
    }
    set_text_colour(Symbol, c.textcolor_value);
    // Both flags start cleared for each load, so a save happens only after this load changes the
    // list.
    quotes_changed = false;
    symbol_added = false;
    place_beside_frame(this);
    // Up before the list is read and fetched, so that a message about either stands over it.
    show();
    const MessageBoxOwner owner(this);
    load_quote_list_from_pref();
    // The list is filled from slot 0, so an empty slot 0 means there is nothing to fetch.
    if (!quote_list[0].symbol.isEmpty()) quote_Click();
    Symbol->setFocus();
}

void Quotes::quote_Click() {
    const MessageBoxOwner owner(this);
    const QString typed = trim_blanks(Symbol->text());
    // A typed symbol goes in front of the list and marks the list for saving at unload.
    if (!typed.isEmpty()) {
        add_symbol_to_list(typed);
        quotes_changed = true;
        symbol_added = true;
    }
    // symbol_added stays true for the rest of the window's life; this flag records only whether
    // the current request added one, so a failure removes nothing added earlier.
    added_by_this_fetch_ = !typed.isEmpty();
    QStringList list;
    // The request names every listed symbol in upper case, joined by commas, e.g. "IBM,MSFT".
    for (int i = 0; i <= last_quote_index; ++i) {
        const QString s = trim_blanks(quote_list[size_t(i)].symbol);
        if (!s.isEmpty()) list << s.toUpper();
    }
    // With no symbol at all no request is made and the rows stay as they are.
    if (!list.isEmpty()) show_quote_rows(fetch_quote_csv(list.join(u',')));
    Symbol->clear();
}

void Quotes::Close_Click() { shell().unload(QStringLiteral("Quotes")); }

// Unloads only when the shell's loaded Quotes window is this instance.
void Quotes::closeEvent(QCloseEvent* event) {
    event->accept();
    if (shell().loaded_window(QStringLiteral("Quotes")) == this) shell().unload(QStringLiteral("Quotes"));
}

void Quotes::Form_Unload() {
    Core& c = core();
    // The preferences are written only when a symbol was added during this load.
    if (quotes_changed) {
        update_quote_pref_string();
        c.save_preferences();
    }
    // The focus goes back to the title list only when the Title window is loaded and visible.
    QWidget* title = shell().loaded_window(QStringLiteral("Title"));
    if (title && title->isVisible())
        if (EntryListScreen* list = shell().title()) list->last_known_focus();
}

bool Quotes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Symbol) {
        switch (event->type()) {
        case QEvent::FocusIn: set_back_colour(Symbol, kYellow); break;
        case QEvent::FocusOut: set_back_colour(Symbol, kWhite); break;
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter or Return fetches, and the key is consumed so the box does not handle it as
            // well.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                quote_Click();
                Symbol->clear();
                return true;
            }
            break;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString Quotes::fetch_quote_csv(const QString& symbols) {
    const std::optional<QString> reply = get_quotes_once(core().platform().http, symbols);
    // A missing reply becomes text holding "QB Error:", which parse_quote_reply refuses, so the
    // failure path shows this text in its message.
    if (!reply) return QStringLiteral("QB Error:") + QStringLiteral("No reply from the quote service.");
    return *reply;
}

bool Quotes::parse_quote_string(QString& reply) { return parse_quote_reply(quote_list, last_quote_index, reply); }

// The boxes keep what they show until the reply is read, and hold the new values before
// any message about it comes up: a box in front must not leave the rows blank behind it.
void Quotes::show_quote_rows(QString reply) {
    if (parse_quote_string(reply)) {
        show_rows();
        // A refused newest symbol has just been removed from the list, so the rows are drawn again
        // without it.
        if (check_newest_symbol_valid()) show_rows();
        return;
    }
    core().show_message(msg_error, kFetchFailed + value_in_message(reply));
    // Only a symbol added with this request goes: one added earlier, and shown with its
    // quote then, stays when a later request fails.
    if (symbol_added && added_by_this_fetch_) remove_newest_symbol();
    // After a failure each listed symbol shows "N/A" for price and change in blue; empty slots are
    // cleared, but their visibility is not changed.
    for (int i = 0; i < kSlots; ++i) {
        const QuoteSlot& slot = quote_list[size_t(i)];
        QLineEdit* boxes[3] = {stock[size_t(i)], Price[size_t(i)], Change[size_t(i)]};
        if (slot.symbol.isEmpty()) {
            for (QLineEdit* b : boxes) b->clear();
            continue;
        }
        stock[size_t(i)]->setText(slot.symbol);
        Price[size_t(i)]->setText(QStringLiteral("N/A"));
        Change[size_t(i)]->setText(QStringLiteral("N/A"));
        set_text_colour(Change[size_t(i)], kChangeBlue);
        for (QLineEdit* b : boxes) b->setVisible(true);
    }
}

void Quotes::show_rows() {
    for (int i = 0; i < kSlots; ++i) {
        const QuoteSlot& slot = quote_list[size_t(i)];
        QLineEdit* boxes[3] = {stock[size_t(i)], Price[size_t(i)], Change[size_t(i)]};
        // Empty slots are cleared and hidden, so only listed symbols show.
        if (slot.symbol.isEmpty()) {
            for (QLineEdit* b : boxes) {
                b->clear();
                b->setVisible(false);
            }
            continue;
        }
        stock[size_t(i)]->setText(slot.symbol);
        Price[size_t(i)]->setText(slot.price);
        Change[size_t(i)]->setText(slot.change);
        for (QLineEdit* b : boxes) b->setVisible(true);
        // A change starting with "+" is green, "-" red, and anything else blue, such as the "0.0"
        // that parse_quote_reply puts in for an unsigned change.
        uint32_t colour = kChangeBlue;
        if (slot.change.startsWith(u'+')) colour = kChangeGreen;
        else if (slot.change.startsWith(u'-')) colour = kChangeRed;
        set_text_colour(Change[size_t(i)], colour);
    }
}

bool Quotes::check_newest_symbol_valid() {
    QuoteSlot& newest = quote_list[0];
    // Only the newest symbol is checked: a price that numeric_value does not read above zero
    // counts as an unknown symbol.
    if (numeric_value(trim_blanks(newest.price)) > 0) return false;
    core().show_message(msg_error, QStringLiteral("Invalid Stock Symbol: ") + value_in_message(trim_blanks(newest.symbol)));
    remove_newest_symbol();
    return true;
}

void Quotes::add_symbol_to_list(const QString& symbol) {
    // An empty slot 0 means an empty list, so the symbol takes slot 0 without shifting.
    if (quote_list[0].symbol.isEmpty()) {
        quote_list[0].symbol = symbol;
        last_quote_index = 0;
        return;
    }
    // Shifts from the last slot down to slot 0; when all ten are full, slot 8 overwrites slot 9,
    // so the oldest symbol drops out. With last_quote_index 3, slots 0..3 move to 1..4 and the
    // index becomes 4. A symbol already listed gets a second slot.
    for (int j = last_quote_index; j >= 0; --j)
        if (j + 1 < kSlots) quote_list[size_t(j + 1)] = quote_list[size_t(j)];
    quote_list[0].symbol = symbol;
    last_quote_index = int16_t(std::min(last_quote_index + 1, kSlots - 1));
}

void Quotes::remove_newest_symbol() {
    // A list of one symbol becomes the empty list: slot 0 cleared and the index left at 0.
    if (last_quote_index == 0) {
        quote_list[0] = QuoteSlot();
        return;
    }
    // Slots 1..last move down by one and the old last slot is cleared; with index 4, slots 1..4
    // move to 0..3, slot 4 is emptied and the index becomes 3.
    for (int j = 1; j <= last_quote_index; ++j) quote_list[size_t(j - 1)] = quote_list[size_t(j)];
    quote_list[size_t(last_quote_index)] = QuoteSlot();
    last_quote_index = int16_t(std::max(last_quote_index - 1, 0));
}

void Quotes::load_quote_list_from_pref() {
    Core& c = core();
    for (QuoteSlot& slot : quote_list) slot = QuoteSlot();
    last_quote_index = 0;
    const QString count_text = trim_blanks(get_tag(QStringLiteral("numquotes"), c.quotes));
    int n = 0;
    if (!count_text.isEmpty()) {
        bool ok = false;
        const double v = count_text.toDouble(&ok);
        // A count that is not a number leaves the list empty after the message.
        if (!ok) {
            c.show_message(msg_error, QStringLiteral("Internal Problem, please contact Quorbelix. Error: ") +
                                          QStringLiteral("the number of quotes is not a number: ") + value_in_message(count_text));
            return;
        }
        // The count is rounded and capped at ten: "3" reads tags quote1..quote3 into slots 0..2
        // and gives index 2. A count of zero or below reads nothing and leaves the index at 0.
        n = int(std::min(std::lround(v), long(kSlots)));
    }
    for (int i = 1; i <= n; ++i)
        quote_list[size_t(i - 1)].symbol =
            trim_blanks(get_tag(QStringLiteral("quote%1").arg(i), c.quotes)).toUpper();
    last_quote_index = int16_t(std::max(n - 1, 0));
}

void Quotes::update_quote_pref_string() {
    const int n = last_quote_index + 1;
    // A lone empty slot 0 is the empty list, saved as empty text rather than as a count of 1.
    if (quote_list[0].symbol.isEmpty() && n == 1) {
        core().quotes.clear();
        return;
    }
    // Writes the same numquotes and quoteN tags that load_quote_list_from_pref reads back.
    QString text = make_tag(QStringLiteral("numquotes"), QString::number(n));
    for (int i = 1; i <= n; ++i)
        text += make_tag(QStringLiteral("quote%1").arg(i), trim_blanks(quote_list[size_t(i - 1)].symbol));
    core().quotes = text;
}

} // namespace qb
