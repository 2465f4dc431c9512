#include "shell/custom.h"

#include "core/codepage.h"
#include "core/core.h"
#include "core/text_colors.h"
#include "platform/field_helpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace qb {
namespace {

struct ColorChoice {
    const char* name;
    uint32_t value;
    const char* sample;
};
// Indexed by text_color.
const ColorChoice kColors[6] = {
    {"Blue", 0xC00000, "Blue. Roses are red, violets are?"},
    {"Black", 0x80000012, "Black. A very common text color."},
    {"Red", 0xFF, "Red. Mars is this color."},
    {"Green", 0xC000, "Green. The color of money!"},
    {"Purple", 0xC000C0, "Purple. A friendly color."},
    {"Orange", 0x80FF, "Orange. A very good fruit."},
};

const QStringList& reserved_types() {
    static const QStringList names{"buy",      "sell", "hold", "thinking",  "short",
                                   "cover short", "web page", "file", "call notes"};
    return names;
}

// Qt finds no place to break a line in "Spin,Merge,": a list of types without blanks is one
// run, which Qt reads to its end again for each line the run fills before it breaks the run
// anywhere. The 150,000 types of a full pref.dat held the window for a minute, and the box is
// laid out on each filling and each change of its width. A list longer than any a user keeps
// is broken anywhere from the start, as its runs are anyway; a shorter one wraps at its
// blanks as ever.
constexpr qsizetype kLongestListWrappedAtWords = 10000;

// Qt lays out the whole paragraph a key is typed in: a long list is shown in paragraphs of
// about this many characters, each ended after a comma. Activate reads a line end as a
// comma, and an empty type between two commas as none.
constexpr qsizetype kLongListParagraph = 1000;

QString in_paragraphs(const QString& list) {
    QString shown;
    shown.reserve(list.size() + list.size() / kLongListParagraph + 1);
    qsizetype line = 0;
    for (const QChar c : list) {
        shown += c;
        line = c == u'\n' ? 0 : line + 1;
        if (c == u',' && line >= kLongListParagraph) {
            shown += u'\n';
            line = 0;
        }
    }
    return shown;
}

void set_base(QWidget* box, uint32_t ole) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, color_from_ole(ole));
    box->setPalette(pal);
}

} // namespace

Custom::Custom(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Custom"));
    setWindowTitle(QStringLiteral("Customize Transactions and Color"));
    auto* grid = new QGridLayout(this);
    auto* types_label = new QLabel(QStringLiteral("Create New Transaction Types:"), this);
    types_label->setObjectName(QStringLiteral("Label1"));
    grid->addWidget(types_label, 0, 0, 1, 2);
    trans_text = new QPlainTextEdit(this);
    trans_text->setObjectName(QStringLiteral("trans_text"));
    trans_text->setFixedHeight(trans_text->fontMetrics().lineSpacing() * 2 + 14);
    trans_text->installEventFilter(this);
    // What is typed or pasted changes the wrapping before the box lays the text out.
    connect(trans_text->document(), &QTextDocument::contentsChange, this, [this] {
        if (!filling_types_) wrap_types_text(trans_text->document()->characterCount() - 1);
    });
    grid->addWidget(trans_text, 1, 0, 1, 2);
    auto* hint = new QLabel(
        QStringLiteral("Use a comma to seperate each transaction. For example: new-trans1, new-trans2"), this);
    hint->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(hint, 2, 0, 1, 2);
    auto* color_label = new QLabel(QStringLiteral("Select Your Primary Text Color:"), this);
    color_label->setObjectName(QStringLiteral("Color_label"));
    grid->addWidget(color_label, 3, 0, 1, 2);
    for (int i = 0; i < 6; ++i) {
        Check1[size_t(i)] = new QCheckBox(this);
        Check1[size_t(i)]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        Example[size_t(i)] = new QLineEdit(this);
        Example[size_t(i)]->setObjectName(QStringLiteral("Example_%1").arg(i));
        Example[size_t(i)]->setReadOnly(true);
        grid->addWidget(Check1[size_t(i)], 4 + i, 0);
        grid->addWidget(Example[size_t(i)], 4 + i, 1);
        connect(Check1[size_t(i)], &QCheckBox::toggled, this, [this, i] { Check1_Click(i); });
    }
    activate_button = new QPushButton(QStringLiteral("Activate Changes"), this);
    activate_button->setObjectName(QStringLiteral("activate_button"));
    activate_button->setToolTip(QStringLiteral("Save Changes and Close this window."));
    Close = new QPushButton(QStringLiteral("Cancel"), this);
    Close->setObjectName(QStringLiteral("Close"));
    Close->setToolTip(QStringLiteral("Abort changes, and close this window."));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(activate_button);
    buttons->addWidget(Close);
    grid->addLayout(buttons, 10, 0, 1, 2);
    connect(activate_button, &QPushButton::clicked, this, &Custom::activate_button_Click);
    connect(Close, &QPushButton::clicked, this, &Custom::Close_Click);
}

void Custom::form_load() {
    const Core& c = core();
    QPalette pal = trans_text->palette();
    pal.setColor(QPalette::Text, color_from_ole(c.textcolor_value));
    trans_text->setPalette(pal);
    QString types;
    for (const QString& t : c.trans_type) types += t + u',';
    // The box lays its text out when it is filled and again when it is first shown at its
    // width: a long list is filled when the box is shown.
    if (types.size() > kLongestListWrappedAtWords)
        loaded_types_ = types;
    else
        show_types_text(types);
    for (int i = 0; i < 6; ++i) {
        QLineEdit* e = Example[size_t(i)];
        e->setText(QString::fromLatin1(kColors[i].sample));
        QPalette ep = e->palette();
        ep.setColor(QPalette::Text, color_from_ole(kColors[i].value));
        e->setPalette(ep);
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
    }
    const QString stored = c.textcolor.toUpper();
    for (int i = 0; i < 6; ++i) {
        if (stored == QString::fromLatin1(kColors[i].name).toUpper()) {
            Check1[size_t(i)]->setChecked(true);
            break;
        }
    }
}

void Custom::wrap_types_text(qsizetype length) {
    const bool long_list = length > kLongestListWrappedAtWords;
    const QTextOption::WrapMode mode =
        long_list ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (trans_text->wordWrapMode() != mode) trans_text->setWordWrapMode(mode);
    // Such a list fills more than two lines at any width: with the scroll bar there from the
    // start, the box is not laid out again when the bar comes.
    trans_text->setVerticalScrollBarPolicy(long_list ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

void Custom::show_types_text(const QString& text) {
    // A change of wrapping lays out the text the box holds: it is made while the box holds
    // the shorter text.
    const FlagGuard filling(filling_types_);
    const bool long_list = text.size() > kLongestListWrappedAtWords;
    if (long_list) wrap_types_text(text.size());
    trans_text->setPlainText(long_list ? in_paragraphs(text) : text);
    wrap_types_text(text.size());
}

void Custom::show_loaded_types() {
    if (!loaded_types_) return;
    const QString types = *std::exchange(loaded_types_, std::nullopt);
    show_types_text(types);
}

void Custom::Check1_Click(int Index) {
    if (!Check1[size_t(Index)]->isChecked()) return;
    selected_color = int16_t(Index);
    for (int i = 0; i < 6; ++i)
        if (i != Index) Check1[size_t(i)]->setChecked(false);
}

bool Custom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == trans_text) {
        if (event->type() == QEvent::FocusIn) set_base(trans_text, 0xFFFF);
        if (event->type() == QEvent::FocusOut) set_base(trans_text, 0xFFFFFF);
        if (event->type() == QEvent::Show) show_loaded_types();
    }
    return QWidget::eventFilter(watched, event);
}

void Custom::validate_and_set_trans(bool& ok) {
    Core& c = core();
    ok = false;
    show_loaded_types();
    QString text = trim_blanks(trans_text->toPlainText());
    text.replace(QStringLiteral("\r\n"), QStringLiteral(","));
    text.replace(u'\n', u',');
    // The box shows the list as it was read while the window stays. A list that is taken
    // closes the window: it is not laid out again for nothing.
    const auto show_as_read = [&] { show_types_text(text); };

    // The new list is built apart and replaces the old one only when all of it is valid.
    QStringList pieces;
    if (!c.string_to_collection(text, pieces)) {
        show_as_read();
        c.show_message(msg_error, QStringLiteral("Unable to read the transaction types. Transactions NOT updated."));
        return;
    }
    bool reserved = false, too_long = false, tag_chars = false;
    for (const QString& p : std::as_const(pieces)) {
        if (reserved_types().contains(p.toLower())) reserved = true;
        if (p.size() > kMaxTypeLength) too_long = true;
        // pref.dat is tagged text: a "<" or ">" in a value would break the file.
        if (p.contains(u'<') || p.contains(u'>')) tag_chars = true;
    }
    if (reserved || too_long || tag_chars) show_as_read();
    if (reserved)
        c.show_message(msg_error, QStringLiteral("The transactions, buy, sell, hold, thinking, short, cover short, web "
                                                 "page, file, call notes, already exist. You can not add them again. "
                                                 "Transactions NOT updated."));
    if (too_long)
        c.show_message(msg_error, QStringLiteral("The Maximum length of one transaction type is 25 characters. Please "
                                                 "correct and press Activate again."));
    if (tag_chars)
        c.show_message(msg_error, QStringLiteral("A transaction type can not hold the characters < or >. Please "
                                                 "correct and press Activate again."));
    if (reserved || too_long || tag_chars) return;

    const QStringList old_types = c.trans_type;
    c.trans_type = pieces;
    if (!c.save_preferences()) {
        // Kept in memory only, the list would differ from pref.dat without the user knowing.
        c.trans_type = old_types;
        show_as_read();
        return;
    }
    if (Shell::current()->is_form_loaded(QStringLiteral("AddEntry")))
        if (TransactionEditorScreen* editor = shell().add_entry()) editor->update_transaction_types();
    ok = true;
}

void Custom::activate_button_Click() {
    Core& c = core();
    bool ok = false;
    validate_and_set_trans(ok);
    if (!ok) return;
    if (selected_color >= 0 && selected_color < 6) {
        c.textcolor = QString::fromLatin1(kColors[selected_color].name);
        c.textcolor_value = kColors[selected_color].value;
    }
    c.save_preferences();
    Shell& s = shell();
    for (const char* name :
         {"Title", "AddChecklist", "AddEntry", "SaveCallNotes", "SaveFileReference", "SaveWebPage", "ShowChecklists"}) {
        const QString n = QString::fromLatin1(name);
        if (!s.is_form_loaded(n)) continue;
        if (Screen* screen = s.screen(n)) screen->update_foreground_color();
    }
    Close_Click();
}

void Custom::Close_Click() {
    hide();
    shell().unload(QStringLiteral("Custom"));
}

void Custom::closeEvent(QCloseEvent* event) {
    event->accept();
    shell().unload(QStringLiteral("Custom"));
}

void Custom::form_unload() {
    Shell& s = shell();
    QWidget* title = s.loaded_window(QStringLiteral("Title"));
    if (title && title->isVisible())
        if (EntryListScreen* list = s.title()) list->last_known_focus();
}

} // namespace qb
