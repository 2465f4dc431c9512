/*
 * Shows the user's saved links as kRows visible rows, each a Go button, an editable address and an
 * editable description, over the links vector scrolled by VScroll1. Each row's three widgets carry
 * a "Tag" property holding the index of the link they show; update_links_display sets it, and the
 * change, focus and click handlers read it back with row_tag to reach that link. Form_Load loads
 * the links, sets the bar's range, installs the wheel filter and shows from link 0. Form_Unload
 * stores the links only when links_changed is set. filling_ tells the focus handling that a
 * refill, not the user, moved the focus.
 */
#include "market/research.h"

#include "core/core.h"
#include "market/research_get_button.h"
#include "platform/window_helpers.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace qb {
namespace {

// Each of the four values is converted on its own.
QRect twips_rect(int left, int top, int width, int height) {
    return QRect(twips_to_px(left), twips_to_px(top), twips_to_px(width), twips_to_px(height));
}

// Sets a single colour role and leaves the rest of the box's palette as it was.
void paint(QLineEdit* box, QPalette::ColorRole role, uint32_t ole) {
    QPalette p = box->palette();
    p.setColor(role, color_from_ole(ole));
    box->setPalette(p);
}

// Design geometry in twips.
constexpr int kRowTop = 1200;
// A row is the address box (330 twips) with the description just under it (300), so 630 of the
// 720-twip pitch is used and 90 is left as the gap.
constexpr int kRowPitch = 720;
constexpr int kWindowWidth = 9900;
constexpr int kWindowHeight = 6780;

} // namespace

Research::Research(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Research"));
    setWindowTitle(QStringLiteral("Internet Research"));
    build_controls();
    // The size is fixed after the controls are built.
    setFixedSize(twips_to_px(kWindowWidth), twips_to_px(kWindowHeight));
}

void Research::build_controls() {
    Instruct_label = new QLabel(this);
    Instruct_label->setObjectName(QStringLiteral("Instruct_label"));
    Instruct_label->setWordWrap(true);
    Instruct_label->setGeometry(twips_rect(240, 120, 9240, 735));
    Line4 = new QFrame(this);
    Line4->setObjectName(QStringLiteral("Line4"));
    Line4->setFrameShape(QFrame::HLine);
    Line4->setGeometry(twips_rect(240, 960, 9240, 30));

    QFont bold = font();
    bold.setBold(true);
    for (int r = 0; r < kRows; ++r) {
        const int top = kRowTop + r * kRowPitch;
        auto* go = new QPushButton(this);
        go->setObjectName(QStringLiteral("Go_Button_%1").arg(r));
        go->setToolTip(QStringLiteral("Click to visit this site"));
        go->setGeometry(twips_rect(240, top, 2415, 375));
        auto* url = new QLineEdit(this);
        url->setObjectName(QStringLiteral("Web_url_%1").arg(r));
        url->setGeometry(twips_rect(2760, top, 6375, 330));
        url->setFont(bold);
        auto* details = new QLineEdit(this);
        details->setObjectName(QStringLiteral("Web_details_%1").arg(r));
        details->setToolTip(QStringLiteral("Describe the contents of this web site"));
        details->setGeometry(twips_rect(2760, top + 330, 6375, 300));
        Go_Button[size_t(r)] = go;
        Web_url[size_t(r)] = url;
        Web_details[size_t(r)] = details;
        // Until the first display every row's Tag points to link 0.
        for (QWidget* w : {static_cast<QWidget*>(go), static_cast<QWidget*>(url), static_cast<QWidget*>(details)})
            w->setProperty("Tag", QStringLiteral("0"));
        // The filter gives the address and description boxes their focus colour, page keys and
        // double click.
        url->installEventFilter(this);
        details->installEventFilter(this);
        // Each handler captures its screen row; the link it reaches comes from that row's Tag when
        // it runs.
        connect(go, &QPushButton::clicked, this, [this, r] { Go_Button_Click(r); });
        connect(url, &QLineEdit::textChanged, this, [this, r] { Web_url_Change(r); });
        connect(details, &QLineEdit::textChanged, this, [this, r] { Web_details_Change(r); });
    }

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    // The bar spans every row less the last gap.
    VScroll1->setGeometry(twips_rect(9240, kRowTop, 255, kRows * kRowPitch - 90));
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });

    // All four buttons sit on one line and differ only in their left edge.
    auto button = [this](const char* name, const QString& caption, const QString& tip, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setGeometry(twips_rect(left, 5640, 2175, 495));
        return b;
    };
    New_Button = button("New_Button", QStringLiteral("Add New Favorite"), QStringLiteral("Add a new favorite"), 240);
    Edit_Button = button("Edit_Button", QStringLiteral("Edit Button Name"),
                         QStringLiteral("Change the button name of the highlighted favorite"), 2580);
    Delete_Button = button("Delete_Button", QStringLiteral("Delete Highlighted"),
                           QStringLiteral("The Highlighted favorite will be deleted if pressed."), 4920);
    Close = button("Close", QStringLiteral("Close"), QStringLiteral("Click to Close. Any Changes will be saved."), 7260);
    connect(New_Button, &QPushButton::clicked, this, [this] { New_Button_Click(); });
    connect(Edit_Button, &QPushButton::clicked, this, [this] { Edit_Button_Click(); });
    connect(Delete_Button, &QPushButton::clicked, this, [this] { Delete_Button_Click(); });
    connect(Close, &QPushButton::clicked, this, [] { shell().unload(QStringLiteral("Research")); });
}

void Research::Form_Load() {
    Instruct_label->setText(
        QStringLiteral("The Internet is a great source of information. Included are some sites that are especially "
                       "useful. ") +
        QStringLiteral("Click on the button next to the web address, and a new browser window will be opened to that "
                       "site. ") +
        QStringLiteral("You can ADD an unlimited number of your favorite sites here."));
    for (int r = 0; r < kRows; ++r) {
        paint(Web_details[size_t(r)], QPalette::Text, 0);
        paint(Web_url[size_t(r)], QPalette::Text, kUrlBlue);
    }
    load_custom_links();
    // Signals are off so that setting the range and value does not run VScroll1_Change before the
    // rows are filled.
    VScroll1->blockSignals(true);
    VScroll1->setMinimum(0);
    // upper_bound may be below zero, e.g. for an empty list; the maximum is kept at 0 or above so
    // the range stays valid.
    VScroll1->setMaximum(std::max<int>(0, upper_bound()));
    VScroll1->setSingleStep(1);
    VScroll1->setPageStep(3);
    VScroll1->setValue(0);
    VScroll1->blockSignals(false);

    // The wheel over the window or a description steps the list by one link.
    wheel_ = new WheelFilter(this, [this](int step) { wheel_move_slider(VScroll1, step, VScroll1->maximum()); });
    installEventFilter(wheel_);
    VScroll1->installEventFilter(wheel_);  // the bar's own wheel step would be three links
    for (QLineEdit* d : Web_details) d->installEventFilter(wheel_);

    display_from(0);
    // Cleared after the first display, so loading and showing the links never count as an edit.
    links_changed = false;
}

void Research::Form_Unload() {
    // The links are stored only when an edit was seen since the load.
    if (links_changed) {
        store_custom_links();
        core().save_preferences();
    }
    QWidget* list = shell().loaded_window(QStringLiteral("Title"));
    if (list && list->isVisible())
        if (EntryListScreen* title = shell().title()) title->last_known_focus();
}

// A Tag that is not a number reads as 0, because QString::toInt returns 0 on failure.
int Research::row_tag(const QWidget* box) const { return int(box->property("Tag").toString().trimmed().toInt()); }

void Research::update_links_display(int16_t& start) {
    // Hiding a focused row hands the focus on from box to box; none of that is the user
    // choosing a row, and the callers set the focus they want afterwards.
    filling_ = true;
    for (int r = 0; r < kRows; ++r) {
        Go_Button[size_t(r)]->hide();
        Web_url[size_t(r)]->hide();
        Web_details[size_t(r)]->hide();
    }
    VScroll1->setMaximum(std::max<int>(0, upper_bound()));
    // The caller's start is clamped in place to 0..upper_bound, so the caller also sees the first
    // index actually shown.
    if (start > upper_bound()) start = upper_bound();
    if (start < 0) start = 0;
    int k = start;
    for (int r = 0; r < kRows; ++r) {
        while (k < links.size() && links[k].empty) ++k;
        if (k >= links.size()) break;
        const QString tag = QString::number(k);
        QPushButton* go = Go_Button[size_t(r)];
        QLineEdit* url = Web_url[size_t(r)];
        QLineEdit* details = Web_details[size_t(r)];
        // Filled while hidden, so the change handlers take it for a display, not an edit.
        for (QWidget* w : {static_cast<QWidget*>(go), static_cast<QWidget*>(url), static_cast<QWidget*>(details)})
            w->setProperty("Tag", tag);
        go->setText(links[k].button);
        url->setText(links[k].link);
        url->setCursorPosition(0);
        details->setText(links[k].desc);
        details->setCursorPosition(0);
        go->show();
        url->show();
        details->show();
        ++k;
    }
    filling_ = false;
    // Any focus left on a row box after the refill is dropped; the FocusOut this sends whitens the
    // box.
    if (QWidget* f = focusWidget(); f && row_of(f) >= 0) f->clearFocus();
}

// Only the address and description boxes count; a Go button or any other widget gives -1.
int Research::row_of(const QWidget* w) const {
    for (int r = 0; r < kRows; ++r)
        if (w == Web_url[size_t(r)] || w == Web_details[size_t(r)]) return r;
    return -1;
}

void Research::ask_button_name(const QString& start) {
    GetButton dialog(this, *this);
    dialog.set_button_name(start);
    // The name dialog is modal, so the caller continues only after it has closed.
    dialog.exec();
    // Back to this window, so the focus calls after the question land.
    activateWindow();
}

// Falls back to the first row when the asked row is out of range or hidden, and does nothing when
// the first row is hidden too.
void Research::focus_row_or_first(int16_t row) {
    if (row >= 0 && row < kRows && Web_url[size_t(row)]->isVisible())
        Web_url[size_t(row)]->setFocus();
    else if (Web_url[0]->isVisible())
        Web_url[0]->setFocus();
}

void Research::focus_last_shown_address() {
    for (int r = kRows - 1; r >= 0; --r)
        if (Web_url[size_t(r)]->isVisible()) {
            Web_url[size_t(r)]->setFocus();
            return;
        }
}

void Research::VScroll1_Change() {
    // Bar changes while the window is hidden are ignored.
    if (!isVisible()) return;
    int16_t start = int16_t(VScroll1->value());
    // A value outside 0..upper_bound restarts the list at 0.
    if (start < 0 || start > upper_bound()) {
        start = 0;
        VScroll1->setValue(0);
    }
    display_from(start);
    // The focus stays on the same screen row, which now shows another link.
    focus_row_or_first(focused_link_row);
}

void Research::handle_page_keys(int key_code) {
    if (key_code == Qt::Key_PageUp) {
        // PageUp moves the bar back three links, stopping at 0; e.g. from link 1 the bar goes to
        // 0.
        int16_t i = int16_t(std::max(0, focused_link_index - 3));
        VScroll1->setValue(i);
        i = int16_t(std::clamp<int>(focused_link_index, 0, std::max<int>(0, upper_bound())));
        update_links_display(i);
        focus_row_or_first(0);
    } else if (key_code == Qt::Key_PageDown) {
        // PageDown moves the bar on three links, stopping at upper_bound.
        int16_t i = int16_t(std::min<int>(focused_link_index + 3, upper_bound()));
        VScroll1->setValue(i);
        i = int16_t(std::clamp<int>(focused_link_index, 0, std::max<int>(0, upper_bound())));
        update_links_display(i);
        focus_row_or_first(focused_link_row);
    }
}

void Research::box_got_focus(QLineEdit* box, int row, bool is_url) {
    paint(box, QPalette::Base, kYellow);
    // The Tag gives the link's index; the screen row is kept as well for focus_row_or_first.
    focused_link_index = int16_t(row_tag(box));
    focused_link_row = int16_t(row);
    if (is_url)
        box->setToolTip(QStringLiteral("This is the URL to: ") + Go_Button[size_t(row)]->text() +
                        QStringLiteral(". You can edit this URL any time. Double click to visit the site."));
}

// Both boxes share take_link_text and differ only in the ResearchLink member they write.
void Research::Web_url_Change(int row) { take_link_text(Web_url[size_t(row)], &ResearchLink::link); }

void Research::Web_details_Change(int row) { take_link_text(Web_details[size_t(row)], &ResearchLink::desc); }

// The box's text goes to its link; a refused change is taken back, so that the box shows
// what is kept.
void Research::take_link_text(QLineEdit* box, QString ResearchLink::*field) {
    // A hidden box is being filled by update_links_display, so its text is a display, not an edit.
    if (!box->isVisible()) return;
    // Set before the index check, so every visible edit marks the links for saving, even one that
    // is then refused.
    links_changed = true;
    const int k = row_tag(box);
    if (!in_array(k)) return;
    if (refused_for_preferences(box->text())) {
        // Putting back the stored text fires textChanged again, which runs this method once more
        // with the kept value.
        box->setText(links[k].*field);
        return;
    }
    // The link keeps the text trimmed, while the box still shows the text as typed.
    links[k].*field = box->text().trimmed();
}

void Research::closeEvent(QCloseEvent* event) {
    event->accept();
    shell().unload(QStringLiteral("Research"));
}

bool Research::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Widgets other than line edits, such as the window itself, get the default handling.
    if (!box) return QWidget::eventFilter(watched, event);
    int row = -1;
    bool is_url = false;
    for (int r = 0; r < kRows; ++r) {
        if (box == Web_url[size_t(r)]) row = r, is_url = true;
        else if (box == Web_details[size_t(r)]) row = r;
    }
    if (row < 0) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Focus passed on while rows are refilled must not change the recorded link or row.
        if (!filling_) box_got_focus(box, row, is_url);
        break;
    case QEvent::FocusOut: paint(box, QPalette::Base, kWhite); break;
    // Page keys are taken from any row box, addresses and descriptions alike.
    case QEvent::KeyRelease: handle_page_keys(static_cast<QKeyEvent*>(event)->key()); break;
    case QEvent::MouseButtonDblClick:
        if (is_url) {
            // A double click on an address visits the site, and the event is consumed.
            Go_Button_Click(row);
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qb
